/*
 * Checks the mosaic shapes made by MosaicGlyph and their place in the 8192-byte set made by
 * BuildCharacterSet. The in-memory tests use a computed font, so a wrongly copied or misplaced
 * line shows up as a wrong byte. The last test instead compares the character set file on disk
 * with what the builders make from the machine's own ROM font, so the build must have written that
 * file first.
 */
#include "program/display/mosaic_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "pc/machine.h"
#include "program/display/char_tables.h"
#include "program/display/national_glyphs.h"

namespace miralux {
namespace {

// A stand-in ROM font whose every line differs from its neighbours' and
// from the mosaic shapes, so copies and misplacements show.
std::vector<uint8_t> FakeRomFont() {
  std::vector<uint8_t> rom(256 * 16);
  for (int code = 0; code < 256; ++code)
    for (int line = 0; line < 16; ++line) rom[code * 16 + line] = uint8_t(code * 7 + line * 13 + 1);
  return rom;
}

// Dot 0 is the leftmost and sits in bit 7, so dot 7 needs no shift.
bool Pixel(const CharacterSet& set, int code, int line, int dot) {
  return (set[code * kGlyphBytes + line] >> (7 - dot)) & 1;
}

// Gives 31 + 32 = 63 bytes. The blank mosaic 0x20 is left out, and the count in
// OtherCodesKeepTheRomGlyphs relies on that.
std::vector<uint8_t> AllMosaics() {
  std::vector<uint8_t> out;
  for (int c = 0x21; c <= 0x3F; ++c) out.push_back(uint8_t(c));
  for (int c = 0x60; c <= 0x7F; ++c) out.push_back(uint8_t(c));
  return out;
}

TEST(MosaicFontTest, SamplePixelsFollowTheBlockBits) {
  // One pixel well inside each of the six blocks: (line, dot, block bit).
  struct Sample {
    int line, dot, bit;
  };
  const Sample samples[] = {{0, 0, 0}, {2, 7, 1}, {7, 1, 2}, {8, 6, 3}, {13, 3, 4}, {15, 4, 5}};
  const auto rom = FakeRomFont();
  const CharacterSet set = BuildCharacterSet(rom.data());
  for (uint8_t mosaic : AllMosaics()) {
    const int code = MosaicGlyphCode(mosaic);
    for (const Sample& s : samples) {
      const bool block_set = MosaicBlocks(mosaic) & (1 << s.bit);
      EXPECT_EQ(Pixel(set, code, s.line, s.dot), block_set)
          << "mosaic 0x" << std::hex << int(mosaic) << " line " << std::dec << s.line << " dot "
          << s.dot;
    }
  }
}

TEST(MosaicFontTest, BlocksTileTheWholeCellWithoutOverlap) {
  // A pattern and its complement cover every pixel exactly once: no gaps
  // between neighbouring blocks, no block bleeding into another.
  for (int blocks = 0; blocks < 64; ++blocks) {
    const auto a = MosaicGlyph(uint8_t(blocks));
    // The mask keeps the complement within the six block bits: 0x15 pairs with 0x2A.
    const auto b = MosaicGlyph(uint8_t(~blocks & 0x3F));
    for (int line = 0; line < kGlyphLines; ++line) {
      EXPECT_EQ(a[line] | b[line], 0xFF) << blocks << " line " << line;
      EXPECT_EQ(a[line] & b[line], 0x00) << blocks << " line " << line;
    }
  }
}

TEST(MosaicFontTest, BlockRowsAreFiveSixFiveLines) {
  const int lines_of_row[3] = {5, 6, 5};
  for (int row = 0; row < 3; ++row) {
    const auto glyph = MosaicGlyph(uint8_t(3 << (row * 2)));  // both blocks of that row
    int full = 0;
    for (uint8_t line : glyph) full += (line == 0xFF);
    EXPECT_EQ(full, lines_of_row[row]) << "row " << row;
  }
  // 0x15 sets bits 0, 2 and 4, the left block of each row, so every line has just its left four
  // dots lit.
  const auto left = MosaicGlyph(0x15);
  for (uint8_t line : left) EXPECT_EQ(line, 0xF0);
}

TEST(MosaicFontTest, OtherCodesKeepTheRomGlyphs) {
  const auto rom = FakeRomFont();
  const CharacterSet set = BuildCharacterSet(rom.data());
  std::vector<bool> is_mosaic_code(256, false);
  for (uint8_t m : AllMosaics()) is_mosaic_code[MosaicGlyphCode(m)] = true;
  int kept = 0;
  for (int code = 0; code < 256; ++code) {
    for (int line = 16; line < 32; ++line) ASSERT_EQ(set[code * 32 + line], 0) << code;
    if (is_mosaic_code[code]) continue;
    ++kept;
    for (int line = 0; line < 16; ++line)
      ASSERT_EQ(set[code * 32 + line], rom[code * 16 + line]) << "code " << code;
  }
  // Reaching 193 also shows that the 63 mosaics have 63 different glyph codes; two sharing one
  // would raise the count.
  EXPECT_EQ(kept, 256 - 63);
}

TEST(MosaicFontTest, CharacterSetFileIsBuiltFromTheRomFont) {
  std::ifstream in(std::string(MIRALUX_DATA_DIR) + "/common/miralux.vga", std::ios::binary);
  ASSERT_TRUE(in) << "the build makes the character set file";
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  const CharacterSet expected = BuildCharacterSet(pc::Machine::RomFont());
  const std::vector<uint8_t> banks = BuildNationalBanks(pc::Machine::RomFont());
  // The sizes are asserted first because std::equal below reads as many file bytes as the expected
  // ranges hold: 8192 + 13 * 416 = 13600.
  ASSERT_EQ(file.size(), kCharacterSetFileBytes);
  ASSERT_EQ(expected.size() + banks.size(), kCharacterSetFileBytes);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin()));
  EXPECT_TRUE(std::equal(banks.begin(), banks.end(), file.begin() + kCharacterSetBytes));
  // The letters are real glyphs, not an empty ROM.
  EXPECT_NE(std::vector<uint8_t>(&file['A' * 32], &file['A' * 32 + 16]),
            std::vector<uint8_t>(16, 0));
}

}  // namespace
}  // namespace miralux
