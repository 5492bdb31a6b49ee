#include "program/display/national_sets.h"

#include <gtest/gtest.h>

namespace miralux {
namespace {

// The option bits as the decoder stores them in row 25: C12, C13, C14 in
// bits 1..3 of the control byte after the subcode.
PageImage ImageWithOptionByte(uint8_t control) {
  PageImage image{};
  image[kImageRow25 + 7] = control;
  return image;
}

TEST(NationalSetsTest, OptionBitsOfAPageChooseTheSubset) {
  struct Case {
    uint8_t control;  // row 25 byte 7
    uint8_t group;
    NationalSet set;
  };
  const Case cases[] = {
      {0x00, 0, NationalSet::kEnglish},
      {0x08, 0, NationalSet::kGerman},  // C14
      {0x09, 0, NationalSet::kGerman},  // serial transmission (C11) changes nothing
      {0x04, 0, NationalSet::kSwedishFinnishHungarian},  // C13
      {0x0C, 0, NationalSet::kItalian},                  // C13 C14, as the RAI sends it
      {0x02, 0, NationalSet::kFrench},                   // C12
      {0x0A, 0, NationalSet::kPortugueseSpanish},
      {0x06, 0, NationalSet::kCzechSlovak},
      {0x0E, 0, NationalSet::kEnglish},  // no sub-set here: the basic set
      {0x00, 1, NationalSet::kPolish},
      {0x06, 2, NationalSet::kTurkish},
      {0x0A, 3, NationalSet::kSerbianCroatianSlovenian},
      {0x0E, 3, NationalSet::kRomanian},
      {0x04, 4, NationalSet::kEstonian},
      {0x0C, 4, NationalSet::kLettishLithuanian},
      {0x08, 4, NationalSet::kGerman},
      // Bits the decoder never writes, or a Hamming error: German.
      {0x12, 0, NationalSet::kGerman},
      {0x20, 0, NationalSet::kGerman},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageNationalSet(ImageWithOptionByte(c.control), c.group), c.set)
        << "control 0x" << std::hex << int(c.control) << " group " << int(c.group);
  }
}

TEST(NationalSetsTest, TeletextUnicodeOfPageBytes) {
  EXPECT_EQ(TeletextUnicode(NationalSet::kItalian, 0x7B), U'à');
  EXPECT_EQ(TeletextUnicode(NationalSet::kItalian, 0xFB), U'à') << "parity bit ignored";
  EXPECT_EQ(TeletextUnicode(NationalSet::kFrench, 0x23), U'é');
  EXPECT_EQ(TeletextUnicode(NationalSet::kEnglish, 0x23), U'£');
  EXPECT_EQ(TeletextUnicode(NationalSet::kGerman, 0x40), U'§');
  EXPECT_EQ(TeletextUnicode(NationalSet::kPolish, 0x41), U'A');
  EXPECT_EQ(TeletextUnicode(NationalSet::kCzechSlovak, 0x7F), U'█');
  EXPECT_EQ(TeletextUnicode(NationalSet::kCzechSlovak, 0x1D), 0) << "attribute code";
}

}  // namespace
}  // namespace miralux
