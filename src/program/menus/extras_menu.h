// The parts of the special menu that stand on their own: the overview of the
// pages in the scan lists and the about box.
#pragma once

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// The pages of the single- and multi-page scan lists, six per line, in a
// list to read and scroll until Esc.
void PageOverview(Program& p);
// Opens the about window and leaves it open for the caller to close.
WindowHandle AboutBox(Program& p);

}  // namespace miralux
