// The machine's one clock. In virtual time it moves only when machine
// operations charge their cost, so runs are deterministic and fast; in wall
// time it follows the host's monotonic clock, and the charged costs are kept
// apart so the machine can pace itself against the wall (see Machine).
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

enum class TimeMode { kVirtual, kWall };

class Clock {
 public:
  static constexpr uint64_t kMicrosPerDay = 86'400'000'000ULL;
  static constexpr uint32_t kTicksPerDay = 1'573'040;

  Clock(TimeMode mode, double start_time_of_day_seconds);

  TimeMode mode() const { return mode_; }
  // Microseconds since the machine started.
  uint64_t NowMicros() const;
  // Charges `micros` of work: in virtual time this is the passing of time;
  // in wall time it only moves the cost account (see cost_micros).
  void Advance(uint64_t micros) { cost_micros_ += micros; }
  // Time of day in seconds since midnight (fractional), after the offset.
  double TimeOfDaySeconds() const;
  // Microseconds since midnight, 0 .. kMicrosPerDay - 1.
  uint64_t TimeOfDayMicros() const;
  // BIOS ticks since midnight: 0 at midnight, kTicksPerDay - 1 just before.
  uint32_t TicksSinceMidnight() const;
  // Moves the time of day without touching machine time.
  void SetTimeOfDay(double seconds_since_midnight);

  // The sum of charged operation costs. Equal to NowMicros in virtual time
  // and while running ahead.
  uint64_t cost_micros() const { return cost_micros_; }
  // Wall time: lets the cost account catch up with the wall clock after the
  // machine has waited for something that charged nothing.
  void SetCostMicros(uint64_t micros) { cost_micros_ = micros; }

  // Wall time: machine time moves with the charged costs alone, as in
  // virtual time, and so may run ahead of the wall (see FollowWall).
  void RunAhead();
  bool running_ahead() const { return ahead_; }
  // Microseconds machine time is ahead of the wall while running ahead.
  uint64_t LeadMicros() const;
  // Ends running ahead: machine time goes on from where the costs brought
  // it, never back, and follows the wall from now. The time of day, which
  // ran ahead with it, then runs slow by a tenth until it is right again,
  // so that it never steps back either.
  void FollowWall();

 private:
  uint64_t WallMicros() const;
  // How far the time of day is still held back at machine time `now`.
  uint64_t SlewMicros(uint64_t now) const;

  TimeMode mode_;
  uint64_t cost_micros_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  // Microseconds added to machine time to get the time of day.
  int64_t day_offset_micros_ = 0;
  bool ahead_ = false;
  // The time of day's lead after running ahead, taken back from slew_from_.
  uint64_t slew_total_micros_ = 0;
  uint64_t slew_from_micros_ = 0;
};

}  // namespace pc
