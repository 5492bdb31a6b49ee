#include "host/glyphs.h"

#include <cstring>

namespace host {
namespace {

// Code page 437 as the PC's built-in font draws it, control codes included.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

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
      return kCp437[code];
    default:
      return U' ';
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) { return kCp437[code]; }

std::optional<uint8_t> UnicodeToCp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<uint8_t>(character);
  // The upper half first: its letters are what a keyboard types.
  for (int code = 0x80; code <= 0xFF; ++code) {
    if (kCp437[code] == character) return static_cast<uint8_t>(code);
  }
  for (int code = 0x01; code < 0x20; ++code) {
    if (kCp437[code] == character) return static_cast<uint8_t>(code);
  }
  if (character == kCp437[0x7F]) return 0x7F;
  return std::nullopt;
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
  GlyphMap map;
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = font + code * stride;
    if (std::memcmp(glyph, rom + code * 16, 16) == 0) {
      map.character[code] = kCp437[code];
      map.sextant[code] = -1;
    } else {
      const uint8_t pattern = GlyphSextantPattern(glyph);
      map.character[code] = SextantCharacter(pattern);
      map.sextant[code] = static_cast<int8_t>(pattern);
    }
  }
  return map;
}

const GlyphMap& Cp437GlyphMap() {
  static const GlyphMap map = [] {
    GlyphMap m;
    m.character = kCp437;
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
