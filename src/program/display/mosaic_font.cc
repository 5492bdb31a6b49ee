/*
 * Builds the loadable character set by copying the ROM glyphs and then overwriting the codes that
 * MosaicGlyphCode assigns with drawn block patterns.
 */
#include "program/display/mosaic_font.h"

#include <cstring>

#include "program/display/char_tables.h"

namespace miralux {

std::array<uint8_t, kGlyphLines> MosaicGlyph(uint8_t blocks) {
  // Block row of each scan line: 5 lines, 6 lines, 5 lines.
  constexpr int kBlockRowOfLine[kGlyphLines] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
  std::array<uint8_t, kGlyphLines> lines{};
  for (int line = 0; line < kGlyphLines; ++line) {
    const int row = kBlockRowOfLine[line];
    uint8_t bits = 0;
    if (blocks & (1 << (row * 2))) bits |= 0xF0;      // left block: leftmost four dots
    if (blocks & (1 << (row * 2 + 1))) bits |= 0x0F;  // right block
    lines[line] = bits;
  }
  return lines;
}

CharacterSet BuildCharacterSet(const uint8_t* rom_font) {
  CharacterSet set{};
  for (int code = 0; code < 256; ++code) {
    std::memcpy(&set[code * kGlyphBytes], rom_font + code * kGlyphLines, kGlyphLines);
  }
  for (int mosaic = 0; mosaic < 0x80; ++mosaic) {
    const uint8_t code = MosaicGlyphCode(static_cast<uint8_t>(mosaic));
    // Code 0 marks a byte that is no mosaic; without the skip, its pattern would overwrite the
    // glyph of character 0.
    if (code == 0) continue;
    const auto glyph = MosaicGlyph(MosaicBlocks(static_cast<uint8_t>(mosaic)));
    std::memcpy(&set[code * kGlyphBytes], glyph.data(), glyph.size());
  }
  return set;
}

}  // namespace miralux
