// Teletext from the Linux DVB demux of a card that another tool has tuned,
// "dvb:ADAPTER[:DEMUX]:PID": a PES filter on the teletext PID delivers the
// PES packets, whose data units become T42 lines.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "broadcast/packet.h"
#include "broadcast/stream_source.h"

namespace broadcast {

struct DvbAddress {
  int adapter = 0;
  int demux = 0;
  int pid = -1;
  std::string DevicePath() const;
};

// Parses the part after "dvb:"; false with a message.
bool ParseDvbAddress(const std::string& text, DvbAddress* address, std::string* error);

// Opens the demux device at `device` with a PES filter on `pid`; null with a
// message naming the device when it does not exist, is busy, is no demux or
// brings no teletext within `first_line_seconds`.
std::unique_ptr<PacketSource> OpenDvbDemux(const std::string& device, int pid,
                                           double first_line_seconds, std::string* error);

// Splits a stream of PES packets (as a demux PES filter delivers them) and
// takes their teletext lines; finds the next start code after damage.
class PesStreamPump : public LinePump {
 public:
  explicit PesStreamPump(std::unique_ptr<ByteReader> reader);
  bool Pump(std::deque<Packet>* out, int wait_ms) override;
  std::string Trouble() const override;

 private:
  void Split(std::deque<Packet>* out, bool at_end);

  std::unique_ptr<ByteReader> reader_;
  std::vector<uint8_t> buffer_;
  uint64_t bytes_ = 0;
  uint64_t pes_packets_ = 0;
};

}  // namespace broadcast
