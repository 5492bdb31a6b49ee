#include "program/driver/clock_seconds.h"

#include "program/program.h"

namespace miralux {

uint32_t ClockSeconds(Program& program) {
  pc::Machine& m = program.machine;
  // The two words are read with interrupts off so the count cannot carry
  // between them.
  m.DisableInterrupts();
  uint32_t low = m.PeekWord(0x40, 0x6C);
  uint32_t high = m.PeekWord(0x40, 0x6E);
  m.EnableInterrupts();
  uint64_t ticks = high << 16 | low;
  return static_cast<uint32_t>(ticks * 3601 >> 16);
}

}  // namespace miralux
