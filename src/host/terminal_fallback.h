// What a terminal can draw, and the nearest character it has for one it
// cannot. The glyph map speaks Unicode, mosaics as 2 x 3 sextants; this step
// runs after it, so each terminal gets characters it can show rather than
// boxes or stray bytes:
//   - terminals whose fonts have sextants draw them;
//   - other Unicode terminals get the 2 x 2 quadrant blocks;
//   - the Linux console has only code page 437's blocks and lines, so
//     mosaics become half and full blocks;
//   - without Unicode at all (a C locale, a VT100) everything becomes ASCII,
//     with the terminal's own line-drawing set for frames and blocks.
#pragma once

#include <string>

namespace host {

enum class TerminalRepertoire { kSextants, kQuadrants, kBlocks, kAscii };

// From the terminal type, whether the locale is UTF-8 and whether the C
// library knows the sextants.
TerminalRepertoire RepertoireFor(const std::string& term, bool utf8_locale, bool libc_has_sextants);

struct TerminalGlyph {
  char32_t character = U' ';
  // `character` is a letter of the VT100 line-drawing set (q for a
  // horizontal line, x vertical, l k m j corners, a checkerboard, 0 block...)
  // that curses draws in the terminal's own way.
  bool line_drawing = false;
};

TerminalGlyph GlyphFor(TerminalRepertoire repertoire, char32_t character);

}  // namespace host
