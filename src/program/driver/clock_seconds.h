// The program's clock: whole seconds since midnight from the BIOS tick count.
#pragma once

#include <cstdint>

namespace miralux {

struct Program;

// ticks * 3601 / 65536, rounded down (18.2 ticks a second as 65536/3601).
// Wraps to 0 at midnight; callers treat a negative difference as the wrap.
uint32_t ClockSeconds(Program& program);

}  // namespace miralux
