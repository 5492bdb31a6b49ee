#include "pc/clock.h"

#include <cmath>

namespace pc {

namespace {

int64_t DayMicrosFromSeconds(double seconds) {
  double wrapped = std::fmod(seconds, 86400.0);
  if (wrapped < 0) wrapped += 86400.0;
  return static_cast<int64_t>(std::llround(wrapped * 1e6)) %
         static_cast<int64_t>(Clock::kMicrosPerDay);
}

}  // namespace

Clock::Clock(TimeMode mode, double start_time_of_day_seconds)
    : mode_(mode), wall_start_(std::chrono::steady_clock::now()) {
  day_offset_micros_ = DayMicrosFromSeconds(start_time_of_day_seconds);
}

uint64_t Clock::NowMicros() const {
  if (mode_ == TimeMode::kVirtual) return cost_micros_;
  auto elapsed = std::chrono::steady_clock::now() - wall_start_;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

uint64_t Clock::TimeOfDayMicros() const {
  int64_t day = static_cast<int64_t>(kMicrosPerDay);
  int64_t t = (static_cast<int64_t>(NowMicros() % kMicrosPerDay) + day_offset_micros_) % day;
  return static_cast<uint64_t>(t < 0 ? t + day : t);
}

double Clock::TimeOfDaySeconds() const { return static_cast<double>(TimeOfDayMicros()) / 1e6; }

uint32_t Clock::TicksSinceMidnight() const {
  // Exact integer scaling: 86 400 000 000 * 1 573 040 fits in 64 bits.
  return static_cast<uint32_t>(TimeOfDayMicros() * kTicksPerDay / kMicrosPerDay);
}

void Clock::SetTimeOfDay(double seconds_since_midnight) {
  int64_t day = static_cast<int64_t>(kMicrosPerDay);
  int64_t want = DayMicrosFromSeconds(seconds_since_midnight);
  int64_t now = static_cast<int64_t>(NowMicros() % kMicrosPerDay);
  day_offset_micros_ = ((want - now) % day + day) % day;
}

}  // namespace pc
