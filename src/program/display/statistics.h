// The statistics window: how far the background collection of the current
// station has got, refreshed about every three seconds while acquisition
// goes on, until a key is pressed.
#pragma once

#include <cstdint>

namespace miralux {

struct Program;

// Opens the window at column x, row y and keeps it up until a key comes;
// the key is discarded.
void ShowStatistics(Program& p, uint16_t x, uint16_t y);

}  // namespace miralux
