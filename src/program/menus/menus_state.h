// State of the menus subsystem, one member of Program.
#pragma once

namespace miralux {

struct MenusState {};

}  // namespace miralux
