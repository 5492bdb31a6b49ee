// What the decoder board costs the program in machine time, measured on an
// emulated PC rather than assumed: the pauses of the decoder's start-up
// (nothing can be read before they end) and the least read of one subpage
// from a page memory. They set the bus floor of collection (see
// broadcast::MeasureBusFloor).
#pragma once

#include <string>

#include "broadcast/transmission_limit.h"

namespace host {

// The costs with the board on LPT2, the launcher's default; false with the
// reason in `error` when the decoder does not answer.
bool MeasureBusCosts(broadcast::BusCosts& costs, std::string* error);

}  // namespace host
