// State of the ui subsystem, one member of Program.
#pragma once

namespace miralux {

struct UiState {};

}  // namespace miralux
