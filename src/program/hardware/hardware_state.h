// State of the hardware subsystem, one member of Program.
#pragma once

namespace miralux {

struct HardwareState {};

}  // namespace miralux
