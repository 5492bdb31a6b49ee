#include "broadcast/teletext_text.h"

#include <gtest/gtest.h>

namespace broadcast {
namespace {

TEST(TeletextText, GermanLettersAndControlCodes) {
  struct Case {
    const char* markup;
    std::string bytes;
  };
  const Case cases[] = {
      {"Grüße", std::string("Gr\x7D\x7E"
                            "e")},
      {"ÄÖÜäöü§°", "\x5B\x5C\x5D\x7B\x7C\x7D\x40\x60"},
      {"{r}Rot{g}", "\x01Rot\x02"},
      {"{W}{sep}{nbg}", "\x17\x1A\x1D"},
      {"{flash}Eil{steady}",
       "\x08"
       "Eil\x09"},
      {"{conceal}X", "\x18X"},
      {"{dh}{nh}", "\x0D\x0C"},
      {"{k}", std::string(1, '\0')},
      // Characters the German set cannot show, unknown tags, stray braces.
      {"a@b", "a?b"},
      {"{nope}x", "?x"},
      {"x{", "x?"},
      {"€", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeTeletextText(c.markup), c.bytes) << c.markup;
}

TEST(TeletextText, RowsArePaddedOrCutToWidth) {
  EXPECT_EQ(EncodeTeletextRow("{y}Hi", 6), std::string("\x03Hi   "));
  EXPECT_EQ(EncodeTeletextRow("abcdefgh", 4), "abcd");
  EXPECT_EQ(EncodeTeletextRow("").size(), 40u);
}

TEST(TeletextText, SextantsCoverBothMosaicRanges) {
  EXPECT_EQ(SextantChar(0), 0x20);
  EXPECT_EQ(SextantChar(0x1F), 0x3F);
  EXPECT_EQ(SextantChar(0x20), 0x60);  // bottom right pixel alone
  EXPECT_EQ(SextantChar(0x3F), 0x7F);  // solid block
  for (int p = 0; p < 64; ++p) {
    const uint8_t c = SextantChar(p);
    EXPECT_TRUE((c >= 0x20 && c <= 0x3F) || (c >= 0x60 && c <= 0x7F)) << p;
    // Pixel bits come back out of the character.
    EXPECT_EQ((c & 0x1F) | ((c & 0x40) ? 0x20 : 0), p);
  }
}

}  // namespace
}  // namespace broadcast
