// A transport stream over UDP, "udp://[@]ADDR:PORT[:PID]": plain datagrams of
// transport packets or RTP carrying them, sent to this host (unicast) or to
// a multicast group, which the source joins. ADDR is a numeric address (an
// IPv6 one in brackets) or empty (any local address).
#pragma once

#include <memory>
#include <string>

#include "broadcast/packet.h"

namespace broadcast {

struct UdpAddress {
  std::string host;  // empty: any local address
  int port = 0;
  int pid = -1;  // -1: from the programme tables
};

// Parses the part after "udp://"; false with a message.
bool ParseUdpAddress(const std::string& text, UdpAddress* address, std::string* error);

// Listens for the stream; null with a message when the address is bad or
// taken, or no teletext arrives within `first_line_seconds`.
std::unique_ptr<PacketSource> OpenUdpSource(const std::string& text, double first_line_seconds,
                                            std::string* error);

// The transport stream payload of one datagram: itself, or what an RTP
// header precedes. Returns the offset and sets `size`; false when the
// datagram is neither.
bool UdpPayload(const uint8_t* datagram, size_t length, size_t* offset, size_t* size);

}  // namespace broadcast
