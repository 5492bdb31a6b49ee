// Paces a packet source in machine time, like a transmitter putting a fixed
// number of teletext lines into every field of the picture. The receiver (the
// decoder chip) asks for everything sent up to "now".
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "broadcast/line_delivery.h"
#include "broadcast/packet.h"

namespace broadcast {

class Transmitter {
 public:
  static constexpr int kDefaultLinesPerField = 16;
  static constexpr int kDefaultFieldsPerSecond = 50;

  explicit Transmitter(int lines_per_field = kDefaultLinesPerField,
                       int fields_per_second = kDefaultFieldsPerSecond);
  ~Transmitter();

  // Switches to a new signal from machine time `now_micros` on (a channel
  // change); with `loop` a recording starts again at its end. A null source
  // is a lost signal.
  void Tune(std::unique_ptr<PacketSource> source, bool loop, uint64_t now_micros);
  // The signal is lost from `now_micros` on (no video, no teletext).
  void Silence(uint64_t now_micros);
  // Hands lines to the receiver as `delivery` says (for example in bursts,
  // as from a live buffer) instead of each as it goes on the air (null).
  // Kept across Tune; the lines already on the air stay delivered.
  void SetLineDelivery(std::unique_ptr<LineDelivery> delivery);

  // Hands every packet transmitted after the previous call and up to
  // `now_micros` to `sink`, in order. Also counts fields for the status.
  // Returns after one compare when nothing is due, so it may be called on
  // every bus access; a recording that ends without `loop` leaves the picture
  // on the air without teletext.
  void Deliver(uint64_t now_micros, const std::function<void(const Packet&)>& sink);
  // Whether Deliver would hand over a packet now: lets a hot caller skip
  // building the sink at all.
  bool PacketDue(uint64_t now_micros) const { return now_micros >= next_due_micros_; }
  // Packets a second (lines a field times fields a second).
  int PacketsPerSecond() const;
  // Packets handed over since the last Tune.
  uint64_t PacketsSent() const;

  // Whether a picture carrier (video) and teletext are on the air now.
  bool VideoPresent() const;
  bool TeletextPresent() const;
  // Fields transmitted since the start (the chip's field counter).
  uint64_t FieldCount(uint64_t now_micros) const;

  // Machine time up to which neither FieldCount nor PacketDue changes, as
  // found by the last MarkCaughtUp; 0 after Tune or Silence. A receiver that
  // has taken in everything up to then need not look before: one compare.
  uint64_t quiet_until_micros() const { return quiet_until_micros_; }
  // The receiver has taken the field count and the packets due up to
  // `now_micros`: finds the next moment anything changes.
  void MarkCaughtUp(uint64_t now_micros);

 private:
  void DeliverDue(uint64_t now_micros, const std::function<void(const Packet&)>& sink);

  // Machine time of the next packet; the maximum while nothing will come.
  uint64_t next_due_micros_ = std::numeric_limits<uint64_t>::max();
  uint64_t quiet_until_micros_ = 0;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace broadcast
