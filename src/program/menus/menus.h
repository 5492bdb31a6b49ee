// The feature menus the main menu opens: the pages menu (stored pages of
// any station), the special menu (less frequent commands) and the station
// menu the special menu opens.
#pragma once

namespace miralux {

struct Program;

void PagesMenu(Program& p);
void SpecialMenu(Program& p);
void StationMenu(Program& p);

}  // namespace miralux
