// Screenshots of the emulated monitor as PNG files.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace host {

// Writes what the monitor shows now: 720 x 400 with 9-dot cells, 640 x 400
// with 8-dot ones. `blink_visible` picks the blink phase. False with the
// reason in `error` when the file cannot be written.
bool WritePng(pc::Machine& machine, const std::string& path, std::string* error,
              bool blink_visible = true);

}  // namespace host
