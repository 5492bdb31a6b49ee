/*
 * Replaces characters a terminal cannot draw with the closest ones it can. RepertoireFor classes
 * the terminal once, and GlyphFor then maps each character for that class. Block characters go
 * through a common 12-bit ink mask, which is compared with the half blocks on the Linux console or
 * counted for density in ASCII. Frames and accented letters are looked up in tables, and these
 * steps keep no state.
 */
#include "host/terminal_fallback.h"

#include <array>
#include <optional>

#include "host/glyphs.h"

namespace host {

namespace {

// A block character's ink on a grid of 2 columns by 6 rows: bit 2 * row +
// column. Six rows hold both the sextants' thirds and the quadrants' halves.
constexpr uint16_t kLeft = 0x555, kRight = 0xAAA, kTop = 0x03F, kBottom = 0xFC0, kAll = 0xFFF;

// Fills the given rows with the same two-bit column pattern. RowsOf(2, 2, 3) sets bits 4 to 7,
// giving 0x0F0, the middle third.
uint16_t RowsOf(int first_row, int rows, uint16_t columns) {
  uint16_t mask = 0;
  for (int row = first_row; row < first_row + rows; ++row) mask |= (columns & 3) << (2 * row);
  return mask;
}

// An empty result means the character is no block at all, which differs from a space: that is a
// block with ink 0.
std::optional<uint16_t> BlockInk(char32_t c) {
  if (c >= 0x1FB00 && c <= 0x1FB3B) {
    // The sextant block leaves out the four patterns that older blocks have.
    uint32_t pattern = c - 0x1FB00 + 1;
    // The order matters, as the second test looks at the value already shifted by the first. With
    // the columns at 21 and 42, 0x1FB28 starts as 41, becomes 42 and then 43; tested the other way
    // round it would stop at 42, the right column itself.
    if (pattern >= kSextantLeftColumn) ++pattern;
    if (pattern >= kSextantRightColumn) ++pattern;
    uint16_t ink = 0;
    for (int third = 0; third < 3; ++third)
      ink |= RowsOf(third * 2, 2, static_cast<uint16_t>((pattern >> (2 * third)) & 3));
    return ink;
  }
  if (c >= 0x2596 && c <= 0x259F) {
    // Quadrants: upper left, upper right, lower left, lower right as bits.
    static constexpr uint8_t kQuadrantBits[10] = {4, 8, 1, 13, 9, 7, 11, 2, 6, 14};
    const uint8_t q = kQuadrantBits[c - 0x2596];
    // Each half is three rows high. 0x2598 gives bits 1, the upper left only, and so ink 0x015.
    return static_cast<uint16_t>(RowsOf(0, 3, q & 3) | RowsOf(3, 3, (q >> 2) & 3));
  }
  switch (c) {
    case U' ':
      return 0;
    case 0x2580:
      return kTop;
    case 0x2584:
      return kBottom;
    case 0x2588:
      return kAll;
    case 0x258C:
      return kLeft;
    case 0x2590:
      return kRight;
    default:
      return std::nullopt;
  }
}

// The nearest of the blocks every code page 437 font has.
char32_t NearestHalfBlock(uint16_t ink) {
  static constexpr std::array<std::pair<char32_t, uint16_t>, 6> kBlocks = {{
      {U' ', 0},
      {0x2588, kAll},
      {0x2580, kTop},
      {0x2584, kBottom},
      {0x258C, kLeft},
      {0x2590, kRight},
  }};
  char32_t best = U' ';
  // Two 12-bit masks differ in at most 12 bits, so 13 loses to the first entry. On a tie the
  // earlier entry stays: a single quadrant is 3 bits away from blank, from the half row and from
  // the half column, and becomes a space.
  int best_distance = 13;
  for (const auto& [character, block] : kBlocks) {
    const int distance = __builtin_popcount(ink ^ block);
    if (distance < best_distance) {
      best = character;
      best_distance = distance;
    }
  }
  return best;
}

TerminalGlyph Line(char letter) { return {static_cast<char32_t>(letter), true}; }
TerminalGlyph Plain(char letter) { return {static_cast<char32_t>(letter), false}; }

std::optional<char> LineDrawingLetter(char32_t c) {
  struct Entry {
    char32_t from;
    char letter;
  };
  static constexpr Entry kTable[] = {
      {0x2500, 'q'}, {0x2550, 'q'}, {0x2502, 'x'}, {0x2551, 'x'}, {0x250C, 'l'}, {0x2552, 'l'},
      {0x2553, 'l'}, {0x2554, 'l'}, {0x2510, 'k'}, {0x2555, 'k'}, {0x2556, 'k'}, {0x2557, 'k'},
      {0x2514, 'm'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'}, {0x2518, 'j'}, {0x255B, 'j'},
      {0x255C, 'j'}, {0x255D, 'j'}, {0x251C, 't'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'},
      {0x2524, 'u'}, {0x2561, 'u'}, {0x2562, 'u'}, {0x2563, 'u'}, {0x252C, 'w'}, {0x2564, 'w'},
      {0x2565, 'w'}, {0x2566, 'w'}, {0x2534, 'v'}, {0x2567, 'v'}, {0x2568, 'v'}, {0x2569, 'v'},
      {0x253C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'}, {0x2591, 'a'}, {0x2592, 'a'},
      {0x2593, 'a'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'},
      {0x00A3, '}'}, {0x00B7, '~'}, {0x2219, '~'}, {0x2022, '~'}, {0x2666, '`'},
  };
  for (const Entry& e : kTable)
    if (e.from == c) return e.letter;
  return std::nullopt;
}

// The ASCII letter a character is written with when accents cannot be.
char AsciiLook(char32_t c) {
  struct Entry {
    const char32_t* from;
    char to;
  };
  static constexpr Entry kTable[] = {
      {U"äàâáåãæª", 'a'}, {U"ÄÅÆÀÁÂÃ", 'A'}, {U"ç¢", 'c'},   {U"Ç", 'C'},    {U"éèêë", 'e'},
      {U"ÉÈÊË", 'E'},     {U"ïîìí", 'i'},    {U"ÍÎÏÌ", 'I'}, {U"ñ", 'n'},    {U"Ñ", 'N'},
      {U"öòôóõºø", 'o'},  {U"ÖÓÔÒÕØ", 'O'},  {U"üùûú", 'u'}, {U"ÜÚÛÙ", 'U'}, {U"ÿý¥", 'y'},
      {U"ß", 's'},        {U"↑▲", '^'},      {U"↓▼", 'v'},   {U"→►", '>'},   {U"←◄", '<'},
      {U"↕│", '|'},       {U"↔", '-'},       {U"¡", '!'},    {U"¿", '?'},    {U"«", '<'},
      {U"»", '>'},        {U"÷", '/'},       {U"√", 'v'},    {U"☺☻", 'o'},
  };
  for (const Entry& e : kTable)
    for (const char32_t* p = e.from; *p; ++p)
      if (*p == c) return e.to;
  return '?';
}

}  // namespace

TerminalRepertoire RepertoireFor(const std::string& term, bool utf8_locale,
                                 bool libc_has_sextants) {
  // "vte" also begins with "vt" but must not be reduced to ASCII.
  const bool vt_family = term.rfind("vt", 0) == 0 && term.rfind("vte", 0) != 0;
  // This comes before the console test, so a Linux console in a locale without UTF-8 gets ASCII
  // too.
  if (!utf8_locale || vt_family || term == "dumb") return TerminalRepertoire::kAscii;
  if (term == "linux" || term.rfind("linux-", 0) == 0) return TerminalRepertoire::kBlocks;
  return libc_has_sextants ? TerminalRepertoire::kSextants : TerminalRepertoire::kQuadrants;
}

TerminalGlyph GlyphFor(TerminalRepertoire repertoire, char32_t c) {
  switch (repertoire) {
    case TerminalRepertoire::kSextants:
      return {c, false};
    case TerminalRepertoire::kQuadrants:
      return {QuadrantFallback(c), false};
    case TerminalRepertoire::kBlocks: {
      // Half and full blocks pass through unchanged, since the console has them. So does a
      // character above the sextants, for which BlockInk returns nothing.
      const std::optional<uint16_t> ink =
          c >= 0x1FB00 || (c >= 0x2596 && c <= 0x259F) ? BlockInk(c) : std::nullopt;
      return {ink ? NearestHalfBlock(*ink) : c, false};
    }
    case TerminalRepertoire::kAscii:
      break;
  }
  if (c >= 0x20 && c < 0x7F) return Plain(static_cast<char>(c));
  if (const std::optional<uint16_t> ink = BlockInk(c)) {
    // Density out of 12 cells: one sextant lights 2 and one quadrant 3, both a dot; a half block
    // lights 6, the checkerboard; all but one sextant lights 10, the solid block.
    const int lit = __builtin_popcount(*ink);
    if (lit == 0) return Plain(' ');
    if (lit <= 3) return Plain('.');
    return Line(lit <= 8 ? 'a' : '0');
  }
  // Symbols such as the degree sign have to be looked up here first, because AsciiLook would turn
  // them into a question mark.
  if (const std::optional<char> letter = LineDrawingLetter(c)) return Line(*letter);
  if (c < 0x20 || c == 0x7F) return Plain(' ');
  return Plain(AsciiLook(c));
}

}  // namespace host
