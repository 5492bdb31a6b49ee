// A teletext packet as it leaves the VBI slicer: 2 Hamming 8/4 address bytes
// (magazine and row) followed by 40 data bytes, the T42 format.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace broadcast {

using Packet = std::array<uint8_t, 42>;

// Yields packets in broadcast order.
class PacketSource {
 public:
  virtual ~PacketSource() = default;
  // Fills `packet` with the next packet; false at the end of the signal.
  virtual bool Next(Packet& packet) = 0;
  // Starts again from the first packet (for looping recordings); false when
  // the source cannot rewind (a live device).
  virtual bool Rewind() = 0;
  // A live source (a device, a pipe, the network) delivers as the signal
  // comes: false from Next then means "nothing now", not the end, and the
  // transmitter turns a long enough pause into a lost signal.
  virtual bool IsLive() const { return false; }
  // Whether a live source has ended for good (a pipe whose writer has gone):
  // nothing more will come.
  virtual bool HasEnded() const { return false; }
};

}  // namespace broadcast
