// The small windows beside the page in the 80-column layout that tell the
// user what the acquisition does for the page asked for: the status window
// (state, page number, subpages held, unchanged mark) and the subpage window
// (a grid that fills in as subpages arrive). In 40-column mode two lines of
// the InfoWindow carry the status instead. At most one of the two windows is
// open at a time.
#pragma once

#include <cstdint>
#include <string>

namespace miralux {

struct Program;

// m = page memory collecting the page, count = subpages expected, current =
// subpage on display (0 = none yet).
void UpdateSubpageWindow(Program& p, uint8_t m, uint16_t count, uint16_t current);
void UpdateStatusWindow(Program& p);

// Right-aligned decimal in at least `width` characters, longer when needed.
std::string RightAligned(unsigned value, int width);

}  // namespace miralux
