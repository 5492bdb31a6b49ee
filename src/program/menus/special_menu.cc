// The special menu: the less frequent commands.
#include "program/menus/menus.h"

namespace miralux {

void SpecialMenu(Program&) {}

}  // namespace miralux
