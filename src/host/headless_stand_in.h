// A small stand-in for the teletext program, run by the launcher until the
// program itself is there: it shows a title line and echoes typed keys.
#pragma once

#include "pc/machine.h"

namespace host {

// Title shown in row 1.
inline constexpr const char* kStandInTitle =
    "Miralux stand-in program: typed keys are echoed, Esc ends";

// Echoes printable keys from row 3 on, Enter starts a new line, other keys
// show as <scan code>; Esc ends with exit code 0, Ctrl+C with code 1.
int StandInProgram(pc::Machine& machine);

}  // namespace host
