// The `png FILE [dark]` script command: a screenshot of the monitor as a
// PNG file; "dark" takes the picture in the dark half of the blink.
#pragma once

#include "host/script.h"

namespace host {

void RegisterPngCommand(ScriptRunner& runner);

}  // namespace host
