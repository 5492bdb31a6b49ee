// When the lines of a signal reach the receiver. An analog broadcast hands
// each line to the decoder as it goes on the air; a live digital signal
// comes through buffers that deliver lines late and in bursts: a TS packet
// carries several lines, a UDP datagram seven TS packets, and a host that
// was busy hands its whole backlog over at once. The decoder chip then sees
// many lines arrive between two of the program's bus accesses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace broadcast {

// Maps the air time of each line to the moment it is delivered. The
// transmitter asks for lines in the order they go on the air, each maybe
// more than once.
class LineDelivery {
 public:
  virtual ~LineDelivery() = default;
  // Machine time at which a line that goes on the air at `on_air_micros`
  // reaches the receiver: never before `on_air_micros`, and never before a
  // line that went on the air earlier. Called with non-decreasing times.
  virtual uint64_t DeliveredAt(uint64_t on_air_micros) = 0;
  // The receiver was tuned to a signal at `now_micros`: what was buffered
  // is gone, delivery starts again from then.
  virtual void Restart(uint64_t now_micros) = 0;
};

// The shape of bursty delivery. Every burst ends at a random instant and
// hands over everything that went on the air since the previous one, up to
// a random latency before it. Most bursts are small (a TS packet, a
// datagram); some are a busy host's backlog. On average lines come exactly
// as fast as the broadcast sends them, just unevenly.
struct BurstProfile {
  // Air time a small burst covers: up to about one datagram of lines.
  uint64_t max_small_burst_micros = 35'000;
  // Air time a backlog covers at most: 300 lines at 800 lines a second
  // (and what a change in jitter adds).
  uint64_t max_backlog_micros = 375'000;
  // How often a burst is a backlog, in percent.
  int backlog_percent = 15;
  // Extra latency of a burst, drawn anew for each: the jitter.
  uint64_t max_jitter_micros = 30'000;
};

// Lines delivered in seeded random bursts; the same seed gives the same
// bursts.
class BurstyDelivery : public LineDelivery {
 public:
  explicit BurstyDelivery(uint64_t seed, BurstProfile profile = {});
  uint64_t DeliveredAt(uint64_t on_air_micros) override;
  void Restart(uint64_t now_micros) override;

 private:
  uint64_t Draw(uint64_t bound);  // 0 .. bound-1
  void NextBurst();

  BurstProfile profile_;
  uint64_t seed_;
  uint64_t state_;
  // The current burst is handed over at `release_micros_` and holds the
  // lines on the air up to `cutoff_micros_`.
  uint64_t release_micros_ = 0;
  uint64_t cutoff_micros_ = 0;
};

// A delivery by its name as a user gives it: "even" (each line as it goes
// on the air: null), "bursty" or "bursty:SEED". False with the reason in
// `error` for anything else.
bool ParseLineDelivery(const std::string& text, std::unique_ptr<LineDelivery>& delivery,
                       std::string* error);

}  // namespace broadcast
