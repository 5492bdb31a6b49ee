// Start and end of the program: the modules in their order, the shared
// program state, the decoder and the first page, the main menu, and back to
// the screen the program found.
#pragma once

namespace pc {
class Machine;
}

namespace miralux {

struct Program;

// The whole program on `machine`: module start-up, InitProgramState,
// RunProgram. Returns the exit code (0 after quitting); fatal ends come as
// pc::Terminated from the machine.
int RunMiralux(pc::Machine& machine);

// The driver's own start-up: settings, 80-column mode, program state, the
// information window and the station table.
void InitProgramState(Program& p);
// Opens the main window and menu, starts the decoder and the acquisition,
// shows page 100 and runs the main menu until the user quits; then frees
// menus and stores and puts the start-up video mode back.
void RunProgram(Program& p);

}  // namespace miralux
