/*
 * Makes the 8 x 16 glyph of a teletext letter from a ROM font and packs such glyphs into banks.
 * NationalGlyph first tries the three tables here (base plus accent, drawn whole, base plus
 * stroke), then the ROM glyph that code page 437 gives, and last the question mark. The catalogue
 * and the banks both take their glyphs from it, so with the same ROM font a letter has the same
 * shape in both. Nothing is kept between calls.
 */
#include "program/display/national_glyphs.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "program/display/code_page_437.h"

namespace miralux {
namespace {

// The first character lands in bit 7, the leftmost dot: "#.....#." gives 0x82. The string must
// have at least 8 characters; anything but '#' is an unlit dot.
constexpr uint8_t Row(const char* dots) {
  uint8_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = static_cast<uint8_t>(bits << 1 | (dots[i] == '#'));
  return bits;
}

// Accents of three lines over a small letter (lines 1..3, the built-in font
// puts them there); capitals take the lower two lines over a shortened
// letter.
using Accent = std::array<uint8_t, 3>;
constexpr Accent kAcute = {Row("....##.."), Row("...##..."), Row("..##....")};
constexpr Accent kCaron = {Row(".##.##.."), Row("..###..."), Row("...#....")};
constexpr Accent kCircumflex = {Row("...#...."), Row("..###..."), Row(".##.##..")};
constexpr Accent kBreve = {Row("........"), Row(".##..##."), Row("..####..")};
constexpr Accent kDiaeresis = {Row("........"), Row("........"), Row("##...##.")};
constexpr Accent kTilde = {Row("........"), Row(".###.##."), Row("##.###..")};
constexpr Accent kDot = {Row("........"), Row("...##..."), Row("...##...")};
constexpr Accent kRing = {Row("..###..."), Row(".##.##.."), Row("..###...")};
constexpr Accent kMacron = {Row("........"), Row("........"), Row(".#####..")};

// Marks under the base line (lines 12..14).
constexpr Accent kCedilla = {Row("...##..."), Row("....##.."), Row("..###...")};
constexpr Accent kOgonek = {Row("....##.."), Row("...##..."), Row("....###.")};

enum class Mark { kAbove, kBelow };

struct Composed {
  char32_t letter;
  char base;
  // Compose also compares this address to recognise kDiaeresis and kDot, so an entry must point at
  // those constants themselves; a copy with equal bits would miss the special case.
  const Accent* accent;
  Mark mark;
};

constexpr Composed kComposed[] = {
    {U'Â', 'A', &kCircumflex, Mark::kAbove}, {U'Ë', 'E', &kDiaeresis, Mark::kAbove},
    {U'Î', 'I', &kCircumflex, Mark::kAbove}, {U'Õ', 'O', &kTilde, Mark::kAbove},
    {U'õ', 'o', &kTilde, Mark::kAbove},      {U'ý', 'y', &kAcute, Mark::kAbove},
    {U'Ă', 'A', &kBreve, Mark::kAbove},      {U'ă', 'a', &kBreve, Mark::kAbove},
    {U'ą', 'a', &kOgonek, Mark::kBelow},     {U'Ć', 'C', &kAcute, Mark::kAbove},
    {U'ć', 'c', &kAcute, Mark::kAbove},      {U'Č', 'C', &kCaron, Mark::kAbove},
    {U'č', 'c', &kCaron, Mark::kAbove},      {U'ė', 'e', &kDot, Mark::kAbove},
    {U'ę', 'e', &kOgonek, Mark::kBelow},     {U'ě', 'e', &kCaron, Mark::kAbove},
    {U'Ğ', 'G', &kBreve, Mark::kAbove},      {U'ğ', 'g', &kBreve, Mark::kAbove},
    {U'į', 'i', &kOgonek, Mark::kBelow},     {U'İ', 'I', &kDot, Mark::kAbove},
    {U'ń', 'n', &kAcute, Mark::kAbove},      {U'ř', 'r', &kCaron, Mark::kAbove},
    {U'Ś', 'S', &kAcute, Mark::kAbove},      {U'ś', 's', &kAcute, Mark::kAbove},
    {U'Ş', 'S', &kCedilla, Mark::kBelow},    {U'ş', 's', &kCedilla, Mark::kBelow},
    {U'Š', 'S', &kCaron, Mark::kAbove},      {U'š', 's', &kCaron, Mark::kAbove},
    {U'Ţ', 'T', &kCedilla, Mark::kBelow},    {U'ţ', 't', &kCedilla, Mark::kBelow},
    {U'ū', 'u', &kMacron, Mark::kAbove},     {U'ů', 'u', &kRing, Mark::kAbove},
    {U'ų', 'u', &kOgonek, Mark::kBelow},     {U'ź', 'z', &kAcute, Mark::kAbove},
    {U'ż', 'z', &kDot, Mark::kAbove},        {U'Ž', 'Z', &kCaron, Mark::kAbove},
    {U'ž', 'z', &kCaron, Mark::kAbove},
};

// These glyphs are returned as they stand and do not depend on the ROM font passed in.
struct Drawn {
  char32_t letter;
  GlyphLines lines;
};

// Letters and signs drawn whole, or as a base letter with a stroke laid over.
constexpr Drawn kDrawn[] = {
    {U'¤',
     {0, 0, 0, 0, Row("#.....#."), Row(".#####.."), Row(".#...#.."), Row(".#...#.."),
      Row(".#...#.."), Row(".#####.."), Row("#.....#."), 0, 0, 0, 0, 0}},
    {U'¾',
     {0, Row("###....."), Row("..#....."), Row(".##...#."), Row("..#..##."), Row("###.##.."),
      Row("...##..."), Row("..##...."), Row(".##..##."), Row("##..###."), Row("#..#.##."),
      Row("..#####."), Row(".....##."), Row(".....##."), 0, 0}},
    // Two lines thick: one line would be the frame line 0xC4.
    {U'—', {0, 0, 0, 0, 0, 0, 0, Row("########"), Row("########"), 0, 0, 0, 0, 0, 0, 0}},
    {U'‖',
     {0, Row(".##..##."), Row(".##..##."), Row(".##..##."), Row(".##..##."), Row(".##..##."),
      Row(".##..##."), Row(".##..##."), Row(".##..##."), Row(".##..##."), Row(".##..##."),
      Row(".##..##."), Row(".##..##."), Row(".##..##."), 0, 0}},
};

struct Overlay {
  char32_t letter;
  char base;
  // At most 14, because Lookup also writes the line below, even when the second pattern is 0.
  int line;
  std::array<uint8_t, 2> bits;  // ORed into `line` and the line below
};

constexpr Overlay kOverlays[] = {
    {U'Ł', 'L', 6, {Row("...##..."), Row("..##....")}},
    {U'ł', 'l', 6, {Row(".....##."), Row("..##....")}},
    {U'Đ', 'D', 6, {Row("####...."), 0}},
    {U'đ', 'd', 3, {Row("...#####"), 0}},
    {U'Ƶ', 'Z', 6, {Row(".#####.."), 0}},
    {U'₺', 'L', 5, {Row(".####..."), Row("..##....")}},
    {U'ť', 't', 1, {Row("......#."), Row(".....#..")}},
    {U'ı', 'i', 0, {0, 0}},  // the dot is taken away below
};

// Returns a copy, so callers can draw into it without touching the ROM font. Glyphs lie 16 bytes
// apart: 'A' (65) starts at byte 1040.
GlyphLines RomGlyph(const uint8_t* rom_font, uint8_t code) {
  GlyphLines lines{};
  std::memcpy(lines.data(), rom_font + code * kGlyphLines, kGlyphLines);
  return lines;
}

bool IsCapital(char base) { return base >= 'A' && base <= 'Z'; }

// Marks are ORed into the base glyph, so no dot of it is lost, except for a capital with an accent
// above, whose lines are rearranged to make room.
GlyphLines Compose(const Composed& c, const uint8_t* rom_font) {
  GlyphLines base = RomGlyph(rom_font, static_cast<uint8_t>(c.base));
  GlyphLines out = base;
  const Accent& a = *c.accent;
  if (c.mark == Mark::kBelow) {
    for (int i = 0; i < 3; ++i) out[12 + i] |= a[i];
    return out;
  }
  if (!IsCapital(c.base)) {
    for (int i = 0; i < 3; ++i) out[1 + i] |= a[i];
    return out;
  }
  // A capital (lines 2..11) gives up one line of its upper half: lines 2..11
  // without line 4 go to lines 3..11, the accent to lines 0..1.
  out.fill(0);
  int to = 3;
  for (int from = 2; from <= 11; ++from) {
    if (from == 4) continue;
    out[to++] = base[from];
  }
  for (int line = 12; line < kGlyphLines; ++line) out[line] = base[line];
  // The accent's top line a[0] is dropped; a capital acute, for example, keeps "...##..." and
  // "..##....".
  out[0] = a[1];
  out[1] = a[2];
  if (c.accent == &kDiaeresis || c.accent == &kDot) out[0] = a[2], out[1] = 0;
  return out;
}

// Searches the tables in turn and returns the first match; nullopt means that none has the letter,
// and NationalGlyph then falls back to the ROM font.
std::optional<GlyphLines> Lookup(char32_t letter, const uint8_t* rom_font) {
  for (const Composed& c : kComposed) {
    if (c.letter == letter) return Compose(c, rom_font);
  }
  for (const Drawn& d : kDrawn) {
    if (d.letter == letter) return d.lines;
  }
  for (const Overlay& o : kOverlays) {
    if (o.letter != letter) continue;
    GlyphLines lines = RomGlyph(rom_font, static_cast<uint8_t>(o.base));
    if (letter == U'ı') {
      // Taking the dot off the i means clearing lines, which the OR of an overlay cannot do; hence
      // the separate branch and the zero patterns in the table.
      lines[2] = lines[3] = 0;
    } else {
      lines[o.line] |= o.bits[0];
      lines[o.line + 1] |= o.bits[1];
    }
    return lines;
  }
  return std::nullopt;
}

}  // namespace

GlyphLines NationalGlyph(char32_t letter, const uint8_t* rom_font) {
  if (std::optional<GlyphLines> own = Lookup(letter, rom_font)) return *own;
  if (std::optional<uint8_t> code = UnicodeToCp437(letter)) return RomGlyph(rom_font, *code);
  // A letter found nowhere still gets a visible glyph, so callers have no failure to handle.
  return RomGlyph(rom_font, '?');
}

// The order is that of first appearance, by sub-set and then by position, so it changes if the
// sub-set tables are reordered.
std::vector<CataloguedGlyph> NationalGlyphCatalogue(const uint8_t* rom_font) {
  std::vector<CataloguedGlyph> catalogue;
  for (int s = 0; s < kNationalSetCount; ++s) {
    for (char32_t letter : LettersOf(static_cast<NationalSet>(s))) {
      if (letter < 0x80) continue;
      // Sub-sets share letters: U'Ä' is in the German, Swedish and Estonian tables, among others,
      // but is added only when the German one is read.
      const bool known = std::any_of(catalogue.begin(), catalogue.end(),
                                     [&](const CataloguedGlyph& g) { return g.letter == letter; });
      if (!known) catalogue.push_back({letter, NationalGlyph(letter, rom_font)});
    }
  }
  return catalogue;
}

std::vector<uint8_t> BuildNationalBanks(const uint8_t* rom_font) {
  std::vector<uint8_t> banks(kNationalSetCount * kNationalBankBytes, 0);
  for (int s = 0; s < kNationalSetCount; ++s) {
    const NationalLetters& letters = LettersOf(static_cast<NationalSet>(s));
    for (int i = 0; i < kNationalPositionCount; ++i) {
      const GlyphLines lines = NationalGlyph(letters[i], rom_font);
      // The offsets must agree with NationalBankOffset, less the 8192 bytes of font block 0.
      // Sub-set 6 (Czech), position index 2 starts at 6 * 416 + 2 * 32 = 2560.
      std::memcpy(&banks[s * kNationalBankBytes + i * kGlyphBytes], lines.data(), lines.size());
    }
  }
  return banks;
}

}  // namespace miralux
