// The lines of the special menu's overview of the pages in the scan lists.
#pragma once

#include <string>
#include <vector>

namespace miralux {

struct Program;

// The menu lines ("key, text" form, no hot keys): a heading with the number
// of pages of the single-page list, its pages six per line, then the same
// for the multi-page list. A page wanted in the station page list is
// marked with "*".
std::vector<std::string> PageOverviewLines(Program& p);

}  // namespace miralux
