// A software receiver that sees every packet: it assembles each transmission
// of every page (the header and the rows that follow it until the page
// ends) the way the standard defines it. Tests and benchmarks hold what a
// decoder saved against it: a saved subpage is whole when its rows 1..23
// equal those of one transmission of that page and subcode.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "broadcast/packet.h"

namespace broadcast {

class ReferenceReceiver {
 public:
  // Rows 1..23 as a page memory holds them after a clean capture: 40 bytes
  // each, spaces where the transmission sent no row.
  using Rows = std::array<std::array<uint8_t, 40>, 24>;

  struct Transmission {
    int page = 0;             // magazine * 256 + tens * 16 + units, magazine 8 as 8
    uint16_t subcode = 0;     // 13 bits
    bool erase = false;       // C4
    int rows_sent = 0;        // row packets 1..23 that came
    std::string header_text;  // the 32 characters, parity stripped
    Rows rows{};
    double at_seconds = 0;  // when the header came
  };

  // Takes one packet sent at `at_seconds`. Packets with an unreadable
  // address are dropped; a header whose page or control digits cannot be
  // read still ends pages but starts none.
  void Feed(const Packet& packet, double at_seconds);

  // Every transmission completed so far, in order of completion.
  const std::vector<Transmission>& transmissions() const { return done_; }

  // Page numbers sent with at least one row, by their subcodes; time fillers
  // (xFF) and pages without a row (noise headers) are not counted.
  std::map<int, std::set<uint16_t>> PagesSent() const;

  // Whether `rows` (rows 1..23 of a saved page image, 920 bytes) equal one
  // transmission of `page` with `subcode`.
  bool IsWholeTransmission(int page, uint16_t subcode, const uint8_t* rows) const;

  // Gaps between consecutive headers of any page, in packets, as seen.
  const std::vector<int>& header_gaps() const { return header_gaps_; }

 private:
  void Close(int magazine);

  std::map<int, Transmission> open_;  // by magazine 1..8
  std::vector<Transmission> done_;
  // Rows 1..23 of every distinct transmission, by page and subcode.
  std::map<std::pair<int, uint16_t>, std::set<std::string>> seen_;
  std::vector<int> header_gaps_;
  long packets_ = 0;
  long last_header_ = -1;
};

// A source that hands every packet it passes on to a reference receiver, so
// a test sees what the decoder sees.
class ReferenceTap : public PacketSource {
 public:
  ReferenceTap(std::unique_ptr<PacketSource> inner, ReferenceReceiver& rx,
               int packets_per_second = 800)
      : inner_(std::move(inner)), rx_(rx), rate_(packets_per_second) {}
  bool Next(Packet& packet) override {
    if (!inner_->Next(packet)) return false;
    rx_.Feed(packet, static_cast<double>(count_++) / rate_);
    return true;
  }
  bool Rewind() override { return inner_->Rewind(); }

 private:
  std::unique_ptr<PacketSource> inner_;
  ReferenceReceiver& rx_;
  int rate_;
  long count_ = 0;
};

}  // namespace broadcast
