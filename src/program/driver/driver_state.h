// State of the driver subsystem, one member of Program.
#pragma once

namespace miralux {

struct DriverState {};

}  // namespace miralux
