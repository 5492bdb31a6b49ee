#include "program/display/char_tables.h"

#include <bit>
#include <optional>

#include "program/display/code_page_437.h"
#include "program/display/national_glyphs.h"

namespace miralux {
namespace {

struct NationalChar {
  uint8_t page_byte;
  uint8_t screen_code;
};

// German teletext characters and their code page 437 forms; every other code
// of 0x20..0x7F stays as it is.
constexpr NationalChar kNationalChars[] = {
    {0x40, 0x15}, {0x5B, 0x8E}, {0x5C, 0x99}, {0x5D, 0x9A}, {0x60, 0xF8},
    {0x7B, 0x84}, {0x7C, 0x94}, {0x7D, 0x81}, {0x7E, 0xE1}, {0x7F, 0xFE},
};

// Mosaic glyphs take the codes 0x80..0xF7 that neither the umlauts nor the
// frame line characters need, in ascending order.
constexpr bool IsKeptCode(uint8_t code) {
  switch (code) {
    case 0x81:
    case 0x84:
    case 0x8E:
    case 0x94:
    case 0x99:
    case 0x9A:
    case 0xAB:
    case 0xAC:
    case 0xE1:
    case 0xE3:
    case 0xE6:
    case 0xF6:
      return true;
    default:
      return code >= 0xB3 && code <= 0xDF;
  }
}

constexpr uint8_t kFullBlockCode = 0xDB;

constexpr bool IsMosaicByte(int c) { return (c >= 0x21 && c <= 0x3F) || (c >= 0x60 && c <= 0x7F); }

constexpr std::array<uint8_t, 128> MosaicCodes() {
  std::array<uint8_t, 128> codes{};
  int next = 0x80;
  for (int c = 0; c < 128; ++c) {
    if (!IsMosaicByte(c)) continue;
    while (IsKeptCode(static_cast<uint8_t>(next))) ++next;
    codes[c] = static_cast<uint8_t>(next++);
  }
  return codes;
}

constexpr std::array<uint8_t, 128> kMosaicCodes = MosaicCodes();

// The rule for 0x80..0xFF is the same in every table: odd parity bytes act
// as their 7-bit value, even parity bytes (transmission errors) as spaces.
constexpr void FillUpperHalf(CharTable& table) {
  for (int c = 0x80; c < 0x100; ++c) {
    table[c] = (std::popcount(static_cast<unsigned>(c)) % 2 == 1) ? table[c - 0x80] : 0x20;
  }
}

constexpr CharTable MakeTextTable() {
  CharTable table{};
  for (int c = 0; c < 0x80; ++c) table[c] = static_cast<uint8_t>(c);
  for (const NationalChar& n : kNationalChars) table[n.page_byte] = n.screen_code;
  FillUpperHalf(table);
  return table;
}

constexpr CharTable MakeMosaicTable(bool with_font) {
  CharTable table = MakeTextTable();
  for (int c = 0; c < 0x80; ++c) {
    if (IsMosaicByte(c)) table[c] = with_font ? kMosaicCodes[c] : 0x20;
  }
  // All six blocks lit: the built-in font has that shape too.
  if (!with_font) table[0x7F] = kFullBlockCode;
  FillUpperHalf(table);
  return table;
}

}  // namespace

const CharTable TextCharTable = MakeTextTable();
const CharTable MosaicFontCharTable = MakeMosaicTable(true);
const CharTable MosaicPlainCharTable = MakeMosaicTable(false);

uint8_t MosaicGlyphCode(uint8_t mosaic) { return mosaic < 0x80 ? kMosaicCodes[mosaic] : 0; }

bool IsMosaicGlyphCode(uint8_t code) {
  for (int c = 0; c < 0x80; ++c) {
    if (IsMosaicByte(c) && kMosaicCodes[c] == code) return true;
  }
  return false;
}

PageCharTables PageCharTablesFor(NationalSet set, bool vga_font, bool bank_loaded) {
  const CharTable& german_mosaic = vga_font ? MosaicFontCharTable : MosaicPlainCharTable;
  if (set == NationalSet::kGerman) return {TextCharTable, german_mosaic};
  CharTable text = TextCharTable;
  const NationalLetters& letters = LettersOf(set);
  for (int i = 0; i < kNationalPositionCount; ++i) {
    const char32_t letter = letters[i];
    uint8_t code = 0;
    const std::optional<uint8_t> cp437 = UnicodeToCp437(letter);
    if (letter < 0x80) {
      code = static_cast<uint8_t>(letter);
    } else if (cp437 && !(vga_font && IsMosaicGlyphCode(*cp437))) {
      code = *cp437;
    } else if (bank_loaded) {
      code = kNationalGlyphCodes[i];
    } else {
      code = Cp437TextByte(letter);
    }
    text[kNationalPositions[i]] = code;
  }
  FillUpperHalf(text);
  CharTable mosaic = german_mosaic;
  // 0x40..0x5F stay letters in mosaic mode.
  for (int c = 0x40; c < 0x60; ++c) mosaic[c] = text[c];
  FillUpperHalf(mosaic);
  return {text, mosaic};
}

}  // namespace miralux
