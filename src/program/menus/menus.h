// The feature menus the main menu opens: the pages menu (stored pages of
// any station) and the special menu (less frequent commands).
#pragma once

namespace miralux {

struct Program;

void PagesMenu(Program& p);
void SpecialMenu(Program& p);

}  // namespace miralux
