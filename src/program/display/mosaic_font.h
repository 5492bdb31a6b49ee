// The program's character set: the built-in 8 x 16 font with the teletext
// block mosaics put in at the glyph codes of MosaicFontCharTable. The build
// writes it to the character set file; tests use it directly.
#pragma once

#include <array>
#include <cstdint>

namespace miralux {

constexpr int kGlyphBytes = 32;  // one VGA font-block pattern
constexpr int kGlyphLines = 16;  // scan lines shown in the 16-line text modes
constexpr int kCharacterSetBytes = 256 * kGlyphBytes;

using CharacterSet = std::array<uint8_t, kCharacterSetBytes>;

// The 16 scan lines of the mosaic with block bits `blocks` (see MosaicBlocks):
// the blocks fill the whole cell, rows of 5, 6 and 5 lines, columns of 4
// dots, so that neighbouring mosaics join without gaps.
std::array<uint8_t, kGlyphLines> MosaicGlyph(uint8_t blocks);

// `rom_font` is 256 glyphs of 16 bytes; the result is in font-block layout
// (32 bytes a glyph, lines 16..31 zero).
CharacterSet BuildCharacterSet(const uint8_t* rom_font);

}  // namespace miralux
