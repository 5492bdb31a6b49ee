// The header scan: for a number of seconds, page memory 1 captures every page
// header that goes by, and each one seen marks its page as existing. Finds
// the pages of a station that sends no TOP tables. Blocks everything else.
#pragma once

#include <cstdint>

namespace miralux {

struct Program;

void HeaderScan(Program& p, uint16_t seconds);

}  // namespace miralux
