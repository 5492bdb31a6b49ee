// Teletext from an analog capture device (a V4L2 VBI device such as
// /dev/vbi0) through libzvbi: its sliced teletext lines as T42 packets.
#pragma once

#include <memory>
#include <string>

#include "broadcast/packet.h"

namespace broadcast {

// Opens `device`; null with a message when it does not exist, is busy, is no
// VBI device, or brings no teletext within `first_line_seconds`.
std::unique_ptr<PacketSource> OpenVbiSource(const std::string& device, double first_line_seconds,
                                            std::string* error);

}  // namespace broadcast
