// State of the display subsystem, one member of Program.
#pragma once

namespace miralux {

struct DisplayState {};

}  // namespace miralux
