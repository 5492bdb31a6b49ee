// The national glyph bank in the adapter's font: the 13 glyph codes of
// kNationalGlyphCodes show the letters of the sub-set of the page on show.
#pragma once

#include "program/display/national_sets.h"

namespace miralux {

struct Program;

// Makes the loaded character set show sub-set `set` at the national glyph
// codes, reading its bank from the character set file unless it is there
// already. False when the program's character set is not in use or the file
// has no bank for the sub-set (a shorter file of the user's own); the page
// then shows letters the font lacks without their accents.
bool LoadNationalGlyphs(Program& p, NationalSet set);

// The character set was loaded afresh: the bank of the page on show goes
// back in, so that the letters on the screen keep their shapes.
void ReloadNationalGlyphs(Program& p);

}  // namespace miralux
