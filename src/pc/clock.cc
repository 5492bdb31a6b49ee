#include "pc/clock.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {

int64_t DayMicrosFromSeconds(double seconds) {
  double wrapped = std::fmod(seconds, 86400.0);
  if (wrapped < 0) wrapped += 86400.0;
  return static_cast<int64_t>(std::llround(wrapped * 1e6)) %
         static_cast<int64_t>(Clock::kMicrosPerDay);
}

// While the time of day gives back a lead it runs slow by one part in this.
constexpr uint64_t kSlewRate = 10;

}  // namespace

Clock::Clock(TimeMode mode, double start_time_of_day_seconds)
    : mode_(mode), wall_start_(std::chrono::steady_clock::now()) {
  day_offset_micros_ = DayMicrosFromSeconds(start_time_of_day_seconds);
}

uint64_t Clock::WallMicros() const {
  auto elapsed = std::chrono::steady_clock::now() - wall_start_;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

uint64_t Clock::NowMicros() const {
  if (mode_ == TimeMode::kVirtual || ahead_) return cost_micros_;
  return WallMicros();
}

void Clock::RunAhead() {
  if (mode_ == TimeMode::kWall) ahead_ = true;
}

uint64_t Clock::LeadMicros() const {
  if (!ahead_) return 0;
  const uint64_t wall = WallMicros();
  return cost_micros_ > wall ? cost_micros_ - wall : 0;
}

void Clock::FollowWall() {
  if (!ahead_) return;
  const uint64_t lead = LeadMicros();
  ahead_ = false;
  if (lead == 0) return;  // behind the wall: machine time simply jumps on
  wall_start_ -= std::chrono::microseconds(lead);
  // What an earlier lead has given back so far moves into the offset.
  const uint64_t given_back = SlewMicros(cost_micros_);
  const int64_t day = static_cast<int64_t>(kMicrosPerDay);
  day_offset_micros_ =
      ((day_offset_micros_ - static_cast<int64_t>(given_back % kMicrosPerDay)) % day + day) % day;
  slew_total_micros_ = slew_total_micros_ - given_back + lead;
  slew_from_micros_ = cost_micros_;
}

uint64_t Clock::SlewMicros(uint64_t now) const {
  if (slew_total_micros_ == 0) return 0;
  return std::min(slew_total_micros_, (now - slew_from_micros_) / kSlewRate);
}

uint64_t Clock::TimeOfDayMicros() const {
  const int64_t day = static_cast<int64_t>(kMicrosPerDay);
  const uint64_t now = NowMicros();
  const int64_t held_back = static_cast<int64_t>(SlewMicros(now) % kMicrosPerDay);
  int64_t t = (static_cast<int64_t>(now % kMicrosPerDay) + day_offset_micros_ - held_back) % day;
  return static_cast<uint64_t>(t < 0 ? t + day : t);
}

double Clock::TimeOfDaySeconds() const { return static_cast<double>(TimeOfDayMicros()) / 1e6; }

uint32_t Clock::TicksSinceMidnight() const {
  // Exact integer scaling: 86 400 000 000 * 1 573 040 fits in 64 bits.
  return static_cast<uint32_t>(TimeOfDayMicros() * kTicksPerDay / kMicrosPerDay);
}

void Clock::SetTimeOfDay(double seconds_since_midnight) {
  slew_total_micros_ = 0;  // the time is set exactly: nothing to give back
  int64_t day = static_cast<int64_t>(kMicrosPerDay);
  int64_t want = DayMicrosFromSeconds(seconds_since_midnight);
  int64_t now = static_cast<int64_t>(NowMicros() % kMicrosPerDay);
  day_offset_micros_ = ((want - now) % day + day) % day;
}

}  // namespace pc
