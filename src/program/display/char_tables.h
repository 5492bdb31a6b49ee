// The three page-byte translation tables and the teletext-to-PC colour map.
// Rendering, printing, export and the title list all translate page bytes
// through these, so a page reads the same everywhere.
#pragma once

#include <array>
#include <cstdint>

#include "program/display/national_sets.h"

namespace miralux {

using CharTable = std::array<uint8_t, 256>;

// Mosaic mode off: German national characters to code page 437.
extern const CharTable TextCharTable;
// Mosaic mode on with the program's character set loaded: mosaics to the
// glyph codes of that set.
extern const CharTable MosaicFontCharTable;
// Mosaic mode on with the built-in character set: mosaics become spaces.
extern const CharTable MosaicPlainCharTable;

// The tables a page of national sub-set `set` is drawn with. German pages
// use the three tables above. Other sub-sets show a letter by its code page
// 437 code where the character set in use still has that glyph, else by the
// national glyph codes when `bank_loaded` says the font holds the sub-set's
// bank there, else as the letter without its accent.
struct PageCharTables {
  CharTable text;
  CharTable mosaic;
};
PageCharTables PageCharTablesFor(NationalSet set, bool vga_font, bool bank_loaded);

// Whether a screen code shows a mosaic in the program's character set.
bool IsMosaicGlyphCode(uint8_t code);

// Teletext colour 0..7 (black, red, green, yellow, blue, magenta, cyan,
// white) to the PC text colour of the same name.
constexpr std::array<uint8_t, 8> kTeletextToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The glyph code of the character set that holds the 2 x 3 block pattern of
// mosaic byte 0x21..0x3F or 0x60..0x7F; 0 for any other byte.
uint8_t MosaicGlyphCode(uint8_t mosaic);

// The six blocks of a mosaic byte as bits: 0 top left, 1 top right, 2 middle
// left, 3 middle right, 4 bottom left, 5 bottom right.
constexpr uint8_t MosaicBlocks(uint8_t mosaic) {
  return static_cast<uint8_t>((mosaic & 0x1F) | ((mosaic & 0x40) ? 0x20 : 0));
}

}  // namespace miralux
