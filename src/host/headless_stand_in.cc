#include "host/headless_stand_in.h"

#include <cstdio>

namespace host {

int StandInProgram(pc::Machine& machine) {
  machine.ConsoleClear();
  machine.ConsoleWrite(kStandInTitle, 0x0F);
  machine.ConsoleGotoXY(1, 3);
  for (;;) {
    uint16_t key = machine.ReadKeyWord();
    uint8_t character = key & 0xFF;
    if (character == 0x1B) return 0;
    if (character == 0x03) machine.Terminate(1);
    if (character == 0x0D) {
      machine.ConsoleWrite("\r\n");
    } else if (character >= 0x20) {
      machine.ConsoleWrite(std::string(1, static_cast<char>(character)));
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "<%02X>", key >> 8);
      machine.ConsoleWrite(text);
    }
  }
}

}  // namespace host
