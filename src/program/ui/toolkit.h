// Start-up of the text user interface.
#pragma once

namespace miralux {

struct Program;

// Frees all window and menu slots, takes the screen geometry from the video
// mode, clears the time-slice setting, the help stack and the global keys,
// and loads the window texts from "Maintext.win" (a missing file ends the
// program).
void ToolkitInit(Program& p);
// The part of ToolkitInit before the window texts are read.
void ResetToolkit(Program& p);

}  // namespace miralux
