// The machine's one clock. In virtual time it moves only when machine
// operations charge their cost, so runs are deterministic and fast; in wall
// time it follows the host's monotonic clock.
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
  // Virtual time: moves the clock on. Wall time: no effect (see Pace).
  void Advance(uint64_t micros);
  // Time of day in seconds since midnight (fractional), after the offset.
  double TimeOfDaySeconds() const;
  // BIOS ticks since midnight: 0 at midnight, kTicksPerDay - 1 just before.
  uint32_t TicksSinceMidnight() const;
  // Moves the time of day without touching machine time.
  void SetTimeOfDay(double seconds_since_midnight);

 private:
  TimeMode mode_;
  uint64_t virtual_micros_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  // Microseconds added to machine time to get the time of day.
  int64_t day_offset_micros_ = 0;
};

}  // namespace pc
