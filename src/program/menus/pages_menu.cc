// The pages menu: a browser for the stored page files of any station.
#include "program/menus/menus.h"

namespace miralux {

void PagesMenu(Program&) {}

}  // namespace miralux
