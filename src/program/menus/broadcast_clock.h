// Setting the PC's time of day from the clock in the received page header.
#pragma once

namespace miralux {

struct Program;

// Waits for the broadcast clock to step by one second and then sets the PC
// clock to the new reading. Only a step of exactly one second is trusted, so
// a minute change, a missed second, an unreadable clock or a key pressed
// while waiting gives false (waiting keys are discarded).
bool SetClockFromBroadcast(Program& p);

}  // namespace miralux
