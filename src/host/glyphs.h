// What a screen cell looks like as Unicode text: code page 437 for the
// characters of the built-in font, the letter itself for the national letters
// a loaded character set holds, and 2 x 3 block sextants for the other glyphs
// it has redrawn (the teletext mosaics). The sextant shape
// is read from the glyph bitmap itself, so any font the program loads shows
// sensibly, not only the codes one particular font happens to use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Unicode character of a code page 437 code, with the graphic forms of the
// control codes (0x01 is a smiley, 0x7F a house) and U+0020 for code 0.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode character, if the code page has one.
std::optional<uint8_t> UnicodeToCp437(char32_t character);

// Sextant pattern: bit 0 top left, 1 top right, 2 middle left, 3 middle
// right, 4 bottom left, 5 bottom right (the teletext mosaic bit order with
// the gap at bit 5 closed).
constexpr uint8_t kSextantLeftColumn = 0x15;
constexpr uint8_t kSextantRightColumn = 0x2A;

// The character that draws a sextant pattern: U+1FB00..U+1FB3B, or space,
// U+258C, U+2590 and U+2588 for the four patterns that block has no code for.
char32_t SextantCharacter(uint8_t pattern);

// The nearest character of the older 2 x 2 quadrant blocks for a sextant
// character, for terminals whose fonts or C library lack sextants; other
// characters stay as they are.
char32_t QuadrantFallback(char32_t character);

// Sextant pattern of an 8-pixel-wide glyph of `lines` scan lines (bit 7 is
// the leftmost pixel): an area is set when a good part (two fifths) of its
// pixels are.
uint8_t GlyphSextantPattern(const uint8_t* scan_lines, int lines = 16);

// How the 256 codes of the loaded font show as text.
struct GlyphMap {
  std::array<char32_t, 256> character{};
  // Sextant pattern of a code whose glyph differs from the ROM font's, or -1
  // when the code shows as its code page 437 character.
  std::array<int8_t, 256> sextant{};
};

// `font` holds 256 glyphs of which the first 16 scan lines are compared,
// `stride` bytes apart (32 in VGA font memory); `rom` 256 x 16 bytes.
GlyphMap BuildGlyphMap(const uint8_t* font, int stride, const uint8_t* rom);

// The map that shows every code through code page 437.
const GlyphMap& Cp437GlyphMap();

// A 40-column cell drawn across two terminal columns: the left and right
// halves. Sextants split by column, block and line characters stretch, and
// other characters are followed by a space.
std::array<char32_t, 2> WideCellCharacters(const GlyphMap& map, uint8_t code);

// UTF-8 encoding of one character, appended to `out`.
void AppendUtf8(char32_t character, std::string& out);

}  // namespace host
