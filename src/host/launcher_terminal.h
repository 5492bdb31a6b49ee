// The terminal front end as the launcher uses it.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

bool TerminalFrontEndAvailable();
// Why there is no terminal to show the screen in.
std::string TerminalFrontEndUnavailableMessage();
// Takes over the terminal and makes it the machine's host; nullptr with the
// reason in `error` when that fails. Restore() gives the terminal back.
std::unique_ptr<pc::Host> OpenTerminalFrontEnd(pc::Machine& machine, std::string& error);

}  // namespace host
