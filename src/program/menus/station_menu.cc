// The station menu: names, settings and page lists of the known stations.
#include "program/menus/menus.h"

namespace miralux {

void StationMenu(Program&) {}

}  // namespace miralux
