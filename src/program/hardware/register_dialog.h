// The decoder register dialog: a service tool that writes and reads the
// chip's registers, requests pages and lists page memories by hand.
#pragma once

namespace miralux {

struct Program;

void RegisterDialog(Program& p, int x, int y);

}  // namespace miralux
