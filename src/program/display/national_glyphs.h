// Glyphs for the teletext letters of all national sub-sets: the built-in
// font's own glyph where code page 437 has the letter, else one composed from
// its base letter and an accent drawn in the same style. The character set
// file carries them, one bank of 13 glyphs per sub-set, after the 256 glyphs
// of font block 0; the terminal and PNG front ends recognise them by shape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "program/display/mosaic_font.h"
#include "program/display/national_sets.h"

namespace miralux {

using GlyphLines = std::array<uint8_t, kGlyphLines>;

// Screen codes whose glyphs show the 13 national positions of the page on
// show (positions 0x23, 0x24, 0x40, ... in order), reloaded from the page's
// bank when its sub-set changes. They lie among the control code shapes no
// screen of the program uses, and avoid the codes a console would act on.
constexpr std::array<uint8_t, kNationalPositionCount> kNationalGlyphCodes = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0B, 0x0C, 0x0E, 0x0F, 0x10, 0x11, 0x12};

// A bank: the 13 glyphs of one sub-set in font-block layout (32 bytes each).
constexpr int kNationalBankBytes = kNationalPositionCount * kGlyphBytes;
// Where sub-set s's bank lies in the character set file.
constexpr uint32_t NationalBankOffset(NationalSet s) {
  return kCharacterSetBytes + static_cast<uint32_t>(s) * kNationalBankBytes;
}
constexpr uint32_t kCharacterSetFileBytes =
    kCharacterSetBytes + kNationalSetCount * kNationalBankBytes;

// The glyph of `letter` (any character of a national sub-set) drawn in the
// style of `rom_font` (256 glyphs of 16 lines).
GlyphLines NationalGlyph(char32_t letter, const uint8_t* rom_font);

// Every non-ASCII character of the 13 sub-sets with its glyph, once each.
struct CataloguedGlyph {
  char32_t letter;
  GlyphLines lines;
};
std::vector<CataloguedGlyph> NationalGlyphCatalogue(const uint8_t* rom_font);

// The 13 banks, as the character set file holds them after font block 0.
std::vector<uint8_t> BuildNationalBanks(const uint8_t* rom_font);

}  // namespace miralux
