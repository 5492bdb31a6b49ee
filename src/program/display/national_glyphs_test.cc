#include "program/display/national_glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "pc/machine.h"
#include "program/display/code_page_437.h"

namespace miralux {
namespace {

const uint8_t* Rom() { return pc::Machine::RomFont(); }

// The front ends tell letters apart by their glyphs alone, so every letter
// must have a shape of its own: none like another letter's, none like any
// glyph of the built-in font at another code.
TEST(NationalGlyphsTest, EveryLetterHasAShapeOfItsOwn) {
  const std::vector<CataloguedGlyph> catalogue = NationalGlyphCatalogue(Rom());
  EXPECT_EQ(catalogue.size(), 90u);
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const CataloguedGlyph& g = catalogue[i];
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(g.letter));
    for (size_t j = i + 1; j < catalogue.size(); ++j)
      EXPECT_NE(g.lines, catalogue[j].lines) << "same as U+" << uint32_t(catalogue[j].letter);
    const std::optional<uint8_t> own = UnicodeToCp437(g.letter);
    for (int code = 0; code < 256; ++code) {
      const bool same = std::memcmp(g.lines.data(), Rom() + code * 16, 16) == 0;
      EXPECT_EQ(same, own && *own == code) << "code " << code;
    }
  }
}

TEST(NationalGlyphsTest, ComposedLettersKeepTheirBaseAndAddAnAccent) {
  struct Case {
    char32_t letter;
    char base;
    int first_line, last_line;  // where the accent may lie
  };
  const Case cases[] = {
      {U'č', 'c', 1, 3},    // caron over a small letter
      {U'ş', 's', 12, 14},  // cedilla under it
      {U'ą', 'a', 12, 14},  // ogonek
      {U'ł', 'l', 6, 7},    // stroke through it
  };
  for (const Case& c : cases) {
    const GlyphLines glyph = NationalGlyph(c.letter, Rom());
    const uint8_t* base = Rom() + static_cast<uint8_t>(c.base) * 16;
    bool added = false;
    for (int line = 0; line < 16; ++line) {
      EXPECT_EQ(glyph[line] & base[line], base[line]) << "base kept, line " << line;
      if (glyph[line] != base[line]) {
        added = true;
        EXPECT_GE(line, c.first_line);
        EXPECT_LE(line, c.last_line);
      }
    }
    EXPECT_TRUE(added) << uint32_t(c.letter);
  }
}

TEST(NationalGlyphsTest, BanksHoldEachSubsetsLettersInPositionOrder) {
  const std::vector<uint8_t> banks = BuildNationalBanks(Rom());
  ASSERT_EQ(banks.size(), kNationalSetCount * kNationalBankBytes);
  // Italian position 0x7B is à, a glyph of the built-in font (0x85).
  const uint32_t italian = NationalBankOffset(NationalSet::kItalian) - kCharacterSetBytes;
  EXPECT_EQ(0, std::memcmp(&banks[italian + 9 * kGlyphBytes], Rom() + 0x85 * 16, 16));
  // Czech position 0x40 is č, drawn for the program.
  const uint32_t czech = NationalBankOffset(NationalSet::kCzechSlovak) - kCharacterSetBytes;
  const GlyphLines c_caron = NationalGlyph(U'č', Rom());
  EXPECT_EQ(0, std::memcmp(&banks[czech + 2 * kGlyphBytes], c_caron.data(), 16));
  for (uint32_t i = 0; i < banks.size(); i += kGlyphBytes) {
    for (int line = kGlyphLines; line < kGlyphBytes; ++line) ASSERT_EQ(banks[i + line], 0);
  }
}

}  // namespace
}  // namespace miralux
