#include "host/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace host {
namespace {

TEST(Cp437, MapsCharactersTheProgramShows) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x41, U'A'}, {0x7E, U'~'}, {0x84, U'ä'}, {0x8E, U'Ä'}, {0x94, U'ö'}, {0x99, U'Ö'},
      {0x81, U'ü'}, {0x9A, U'Ü'}, {0xE1, U'ß'}, {0x15, U'§'}, {0xF8, U'°'}, {0xFE, U'■'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xBC, U'╝'}, {0xDB, U'█'}, {0x18, U'↑'}, {0x19, U'↓'},
      {0x01, U'☺'}, {0x7F, U'⌂'}, {0xB0, U'░'}, {0xDD, U'▌'}, {0xE6, U'µ'}, {0x00, U' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
  }
}

TEST(Cp437, EveryVisibleCodeHasItsOwnCharacter) {
  // Code 0 draws blank like the space, so it is the one code not found back.
  for (int code = 1; code < 256; ++code) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp437(0x1FB00).has_value());
}

TEST(Sextant, CharactersFollowTheCellNumbersOfTheirNames) {
  // Pattern bits are cells 1..6 of the Unicode names ("BLOCK SEXTANT-235").
  struct Case {
    uint8_t pattern;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x00, U' '},    {0x01, 0x1FB00},  // SEXTANT-1
      {0x03, 0x1FB02},                   // SEXTANT-12
      {0x14, 0x1FB13},                   // SEXTANT-35
      {0x15, 0x258C},                    // 1 3 5: left half block
      {0x16, 0x1FB14},                   // SEXTANT-235
      {0x20, 0x1FB1E},                   // SEXTANT-6
      {0x29, 0x1FB27},                   // SEXTANT-146
      {0x2A, 0x2590},                    // 2 4 6: right half block
      {0x2B, 0x1FB28},                   // SEXTANT-1246
      {0x3E, 0x1FB3B},                   // SEXTANT-23456
      {0x3F, 0x2588},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SextantCharacter(c.pattern), c.unicode) << "pattern " << int(c.pattern);
  }
  std::set<char32_t> seen;
  for (int p = 0; p < 64; ++p) seen.insert(SextantCharacter(static_cast<uint8_t>(p)));
  EXPECT_EQ(seen.size(), 64u);
}

// An 8 x 16 glyph with the sextant cells of `pattern` filled; the three
// bands are `top` and `middle` lines high, the rest is the bottom band.
// `separated` leaves a one-pixel gap right of and below every cell.
std::vector<uint8_t> DrawSextant(uint8_t pattern, int top, int middle, bool separated = false) {
  std::vector<uint8_t> glyph(16, 0);
  const int bounds[4] = {0, top, top + middle, 16};
  for (int band = 0; band < 3; ++band) {
    const int last = bounds[band + 1] - (separated ? 1 : 0);
    for (int line = bounds[band]; line < last; ++line) {
      if (pattern & (1 << (band * 2))) glyph[line] |= separated ? 0xE0 : 0xF0;
      if (pattern & (1 << (band * 2 + 1))) glyph[line] |= separated ? 0x0E : 0x0F;
    }
  }
  return glyph;
}

TEST(Sextant, PatternIsReadBackFromAnyReasonableGlyphLayout) {
  struct Layout {
    int top, middle;
    bool separated;
  };
  const Layout layouts[] = {
      {5, 6, false}, {6, 5, false}, {5, 5, false}, {6, 5, true}, {5, 6, true}};
  for (const Layout& layout : layouts) {
    for (int p = 0; p < 64; ++p) {
      const auto glyph =
          DrawSextant(static_cast<uint8_t>(p), layout.top, layout.middle, layout.separated);
      EXPECT_EQ(GlyphSextantPattern(glyph.data()), p)
          << "pattern " << p << " bands " << layout.top << "/" << layout.middle
          << (layout.separated ? " separated" : "");
    }
  }
}

TEST(Sextant, StrayPixelsDoNotCountAsCells) {
  std::vector<uint8_t> glyph(16, 0);
  glyph[0] = 0x80;   // one pixel top left
  glyph[8] = 0x18;   // a dot in the middle straddling both columns
  glyph[15] = 0xFF;  // the last line only
  EXPECT_EQ(GlyphSextantPattern(glyph.data()), 0);
}

struct Fonts {
  std::vector<uint8_t> rom = std::vector<uint8_t>(256 * 16);
  std::vector<uint8_t> plane = std::vector<uint8_t>(256 * 32);
  Fonts() {
    for (int code = 0; code < 256; ++code) {
      for (int line = 0; line < 16; ++line) {
        rom[code * 16 + line] = static_cast<uint8_t>(code * 7 + line * 13);
        plane[code * 32 + line] = rom[code * 16 + line];
      }
      // Lines 16..31 of a VGA glyph are unused in 16-line modes.
      for (int line = 16; line < 32; ++line) plane[code * 32 + line] = 0xAA;
    }
  }
  void Redraw(uint8_t code, uint8_t pattern) {
    const auto glyph = DrawSextant(pattern, 5, 6);
    std::copy(glyph.begin(), glyph.end(), plane.begin() + code * 32);
  }
};

TEST(GlyphMap, OnlyRedrawnGlyphsBecomeSextants) {
  Fonts fonts;
  fonts.Redraw(0x80, 0x01);
  fonts.Redraw(0xF7, 0x3F);
  fonts.Redraw(0xA4, 0x2A);
  fonts.Redraw(0x41, 0x00);  // a font may blank a letter: it shows blank
  const GlyphMap map = BuildGlyphMap(fonts.plane.data(), 32, fonts.rom.data());
  EXPECT_EQ(map.character[0x80], 0x1FB00);
  EXPECT_EQ(map.sextant[0x80], 0x01);
  EXPECT_EQ(map.character[0xF7], U'█');
  EXPECT_EQ(map.character[0xA4], U'▐');
  EXPECT_EQ(map.character[0x41], U' ');
  for (int code : {0x20, 0x42, 0x84, 0x8E, 0xC4, 0xF6, 0xF8}) {
    EXPECT_EQ(map.character[code], Cp437ToUnicode(static_cast<uint8_t>(code))) << code;
    EXPECT_EQ(map.sextant[code], -1) << code;
  }
}

TEST(GlyphMap, WideCellsSplitSextantsAndStretchLines) {
  Fonts fonts;
  fonts.Redraw(0x80, 0x01);  // top left cell
  fonts.Redraw(0x82, 0x2A);  // right column
  fonts.Redraw(0x83, 0x19);  // cells 1, 4, 5
  const GlyphMap map = BuildGlyphMap(fonts.plane.data(), 32, fonts.rom.data());
  struct Case {
    uint8_t code;
    char32_t left, right;
  };
  const Case cases[] = {
      {0x80, 0x1FB02, U' '},                            // top row filled on the left half only
      {0x82, U' ', U'█'},    {0x83, 0x1FB30, 0x1FB0B},  // SEXTANT-1256 | SEXTANT-34
      {0x41, U'A', U' '},    {0xC9, U'╔', U'═'},       {0xC4, U'─', U'─'},
      {0xBB, U'╗', U' '},    {0xB3, U'│', U' '},       {0xDA, U'┌', U'─'},
      {0xDB, U'█', U'█'},    {0xDE, U' ', U'█'},       {0xDD, U'█', U' '},
  };
  for (const Case& c : cases) {
    const auto wide = WideCellCharacters(map, c.code);
    EXPECT_EQ(wide[0], c.left) << "code " << int(c.code);
    EXPECT_EQ(wide[1], c.right) << "code " << int(c.code);
  }
}

TEST(Sextant, QuadrantFallbackKeepsTheCornersAndSinksTheMiddle) {
  struct Case {
    uint8_t pattern;
    char32_t quadrant;
  };
  const Case cases[] = {
      {0x01, U'▘'}, {0x02, U'▝'}, {0x03, U'▀'},
      {0x30, U'▄'}, {0x21, U'▚'}, {0x04, U'▖'},  // middle left alone: lower left
      {0x05, U'▘'},  // top and middle left: the top quadrant stands for both
      {0x3E, U'▟'}, {0x1F, U'▛'}, {0x0C, U'▄'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuadrantFallback(SextantCharacter(c.pattern)), c.quadrant) << int(c.pattern);
  }
  for (char32_t other : {U'A', U'█', U'▌', U'─'}) EXPECT_EQ(QuadrantFallback(other), other);
}

TEST(Utf8, EncodesEachLength) {
  std::string out;
  for (char32_t c : {U'A', U'ä', U'─', char32_t{0x1FB00}}) AppendUtf8(c, out);
  EXPECT_EQ(out, "A\xC3\xA4\xE2\x94\x80\xF0\x9F\xAC\x80");
}

}  // namespace
}  // namespace host
