#include "host/glyphs.h"

#include <cstring>
#include <vector>

#include "program/display/code_page_437.h"
#include "program/display/national_glyphs.h"

namespace host {
namespace {

constexpr char32_t kFullBlock = 0x2588;
constexpr char32_t kLeftHalfBlock = 0x258C;
constexpr char32_t kRightHalfBlock = 0x2590;
constexpr char32_t kLightHorizontal = 0x2500;
constexpr char32_t kDoubleHorizontal = 0x2550;

// One column of a sextant pattern stretched over both columns, for one half
// of a cell drawn twice as wide.
uint8_t StretchColumn(uint8_t pattern, uint8_t column_bits) {
  uint8_t column = pattern & column_bits;
  if (column_bits == kSextantRightColumn) column >>= 1;
  return static_cast<uint8_t>(column | (column << 1));
}

// What continues a character into the right half of a double-width cell:
// the lines that reach the right edge of the glyph (the ones a 9-dot cell
// extends too), and the block shades that fill their cell.
char32_t RightContinuation(uint8_t code) {
  switch (code) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC5:
    case 0xC7:
    case 0xD0:
    case 0xD2:
    case 0xD3:
    case 0xD6:
    case 0xD7:
    case 0xDA:
      return kLightHorizontal;
    case 0xC6:
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
    case 0xD1:
    case 0xD4:
    case 0xD5:
    case 0xD8:
      return kDoubleHorizontal;
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDF:
      return miralux::Cp437ToUnicode(code);
    default:
      return U' ';
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return miralux::Cp437ToUnicode(code); }

std::optional<uint8_t> UnicodeToCp437(char32_t character) {
  return miralux::UnicodeToCp437(character);
}

char32_t SextantCharacter(uint8_t pattern) {
  pattern &= 0x3F;
  switch (pattern) {
    case 0:
      return U' ';
    case kSextantLeftColumn:
      return kLeftHalfBlock;
    case kSextantRightColumn:
      return kRightHalfBlock;
    case 0x3F:
      return kFullBlock;
    default:
      break;
  }
  // The block skips the two half-cell patterns, so later codes move down.
  char32_t offset = pattern - 1;
  if (pattern > kSextantLeftColumn) --offset;
  if (pattern > kSextantRightColumn) --offset;
  return 0x1FB00 + offset;
}

char32_t QuadrantFallback(char32_t c) {
  if (c < 0x1FB00 || c > 0x1FB3B) return c;
  uint32_t pattern = c - 0x1FB00 + 1;
  if (pattern >= kSextantLeftColumn) ++pattern;
  if (pattern >= kSextantRightColumn) ++pattern;
  auto bit = [pattern](int n) { return (pattern >> n) & 1; };
  // A middle cell alone falls to the lower quadrant of its side.
  const uint32_t top_left = bit(0), top_right = bit(1);
  const uint32_t bottom_left = bit(4) | (bit(2) & !bit(0));
  const uint32_t bottom_right = bit(5) | (bit(3) & !bit(1));
  static constexpr char32_t kQuadrants[16] = {
      U' ',   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
      0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588,
  };
  return kQuadrants[top_left | top_right << 1 | bottom_left << 2 | bottom_right << 3];
}

uint8_t GlyphSextantPattern(const uint8_t* scan_lines, int lines) {
  // Row bands rounded to the nearest line: 5, 6 and 5 lines of a 16-line cell.
  const int bounds[4] = {0, (lines * 2 + 3) / 6, (lines * 4 + 3) / 6, lines};
  uint8_t pattern = 0;
  for (int band = 0; band < 3; ++band) {
    int left = 0, right = 0;
    for (int line = bounds[band]; line < bounds[band + 1]; ++line) {
      left += __builtin_popcount(scan_lines[line] & 0xF0);
      right += __builtin_popcount(scan_lines[line] & 0x0F);
    }
    const int area = 4 * (bounds[band + 1] - bounds[band]);
    // Two fifths rather than half, so that a font whose bands are split a
    // line differently, or that leaves gaps between the cells, still reads.
    if (left * 5 >= area * 2) pattern |= 1 << (band * 2);
    if (right * 5 >= area * 2) pattern |= 1 << (band * 2 + 1);
  }
  return pattern;
}

GlyphMap BuildGlyphMap(const uint8_t* font, int stride, const uint8_t* rom) {
  // The letters a loaded character set may hold elsewhere than the built-in
  // font: the national sub-sets' letters, and ASCII ones at the codes of a
  // national glyph bank.
  const std::vector<miralux::CataloguedGlyph> letters = miralux::NationalGlyphCatalogue(rom);
  GlyphMap map;
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = font + code * stride;
    map.sextant[code] = -1;
    if (std::memcmp(glyph, rom + code * 16, 16) == 0) {
      map.character[code] = miralux::Cp437ToUnicode(static_cast<uint8_t>(code));
      continue;
    }
    char32_t letter = 0;
    for (int ascii = 0x21; ascii < 0x7F && letter == 0; ++ascii) {
      if (std::memcmp(glyph, rom + ascii * 16, 16) == 0) letter = static_cast<char32_t>(ascii);
    }
    for (size_t i = 0; i < letters.size() && letter == 0; ++i) {
      if (std::memcmp(glyph, letters[i].lines.data(), 16) == 0) letter = letters[i].letter;
    }
    if (letter != 0) {
      map.character[code] = letter;
      continue;
    }
    const uint8_t pattern = GlyphSextantPattern(glyph);
    map.character[code] = SextantCharacter(pattern);
    map.sextant[code] = static_cast<int8_t>(pattern);
  }
  return map;
}

const GlyphMap& Cp437GlyphMap() {
  static const GlyphMap map = [] {
    GlyphMap m;
    for (int code = 0; code < 256; ++code)
      m.character[code] = miralux::Cp437ToUnicode(static_cast<uint8_t>(code));
    m.sextant.fill(-1);
    return m;
  }();
  return map;
}

std::array<char32_t, 2> WideCellCharacters(const GlyphMap& map, uint8_t code) {
  if (map.sextant[code] >= 0) {
    const uint8_t pattern = static_cast<uint8_t>(map.sextant[code]);
    return {SextantCharacter(StretchColumn(pattern, kSextantLeftColumn)),
            SextantCharacter(StretchColumn(pattern, kSextantRightColumn))};
  }
  switch (code) {
    case 0xDD:  // left half block: the whole left column
      return {kFullBlock, U' '};
    case 0xDE:
      return {U' ', kFullBlock};
    default:
      return {map.character[code], RightContinuation(code)};
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace host
