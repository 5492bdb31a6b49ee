// Not built yet: the pages menu and the special menu come with the feature
// menus; until then the main menu lines that open them return at once.
#include "program/menus/menus.h"

namespace miralux {

void PagesMenu(Program&) {}

void SpecialMenu(Program&) {}

}  // namespace miralux
