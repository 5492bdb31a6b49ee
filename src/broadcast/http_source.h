// A transport stream over HTTP or HTTPS (a TV server streaming a channel),
// "http://URL[#PID]": the teletext PID from the programme tables unless given
// after a '#' (a part of the address a server never sees).
// A connection that drops is made again, with a growing pause between
// attempts; the signal is lost meanwhile, as on a card that loses its
// carrier. A first connection that fails is an error.
#pragma once

#include <memory>
#include <string>

#include "broadcast/packet.h"

namespace broadcast {

// Splits "URL[#PID]"; pid is -1 when not given. False with a message for a
// PID beyond 8191.
bool SplitHttpSignal(const std::string& signal, std::string* url, int* pid, std::string* error);

// Opens `url`; null with a message when the server cannot be reached,
// answers with an error or sends no teletext within `first_line_seconds`.
std::unique_ptr<PacketSource> OpenHttpSource(const std::string& url, int pid,
                                             double first_line_seconds, std::string* error);

}  // namespace broadcast
