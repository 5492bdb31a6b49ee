#include "host/launcher_terminal.h"

#include "host/terminal_host.h"

namespace host {

bool TerminalFrontEndAvailable() { return TerminalAvailable(); }

std::string TerminalFrontEndUnavailableMessage() { return TerminalUnavailableMessage(); }

std::unique_ptr<pc::Host> OpenTerminalFrontEnd(pc::Machine& machine, std::string& error) {
  std::unique_ptr<TerminalHost> front = TerminalHost::Open(&error);
  if (front) machine.SetHost(front.get());
  return front;
}

}  // namespace host
