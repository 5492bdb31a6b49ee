// State of the acquisition subsystem, one member of Program.
#pragma once

namespace miralux {

struct AcquisitionState {};

}  // namespace miralux
