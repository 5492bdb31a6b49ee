/*
 * Sleeps in slices until input arrives, the watch has news or the time of day reaches a whole
 * second, then brings the cost account up to the present.
 */
#include "pc/idle.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr uint64_t kMicrosPerSecond = 1'000'000;

}  // namespace

void SleepUntilNews(Machine& machine, IdleWatch* watch,
                    const std::function<bool(uint64_t micros)>& wait_for_input) {
  Clock& clock = machine.clock();
  const uint64_t start = clock.NowMicros();
  // At 12.3 seconds into the day the remainder is 300,000, which puts the deadline 700,000
  // microseconds after start.
  const uint64_t until = start + (kMicrosPerSecond - clock.TimeOfDayMicros() % kMicrosPerSecond);
  if (watch) watch->BeginIdle();
  for (uint64_t now = start; now < until; now = clock.NowMicros()) {
    const uint64_t wake =
        watch ? std::clamp(std::max(watch->NextChangeMicros(), now + kWatchLookMicros), now, until)
              : until;
    if (wake > now && wait_for_input(wake - now)) break;
    // Never behind what the board took in at the program's last access.
    if (watch && watch->ChangedSinceIdle(std::max(clock.NowMicros(), clock.cost_micros()))) break;
  }
  clock.SetCostMicros(std::max(clock.cost_micros(), clock.NowMicros()));
}

}  // namespace pc
