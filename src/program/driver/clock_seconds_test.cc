#include "program/driver/clock_seconds.h"

#include <gtest/gtest.h>

#include "program/program.h"

namespace miralux {
namespace {

// Start time of day that puts the BIOS tick count at exactly `ticks`: the
// middle of the tick, so rounding of the clock cannot move it.
double TimeOfDayForTicks(uint32_t ticks) {
  return (ticks + 0.5) * 86400.0 / pc::Clock::kTicksPerDay;
}

TEST(ClockSecondsTest, ScalesTheBiosTickCount) {
  struct Case {
    uint32_t ticks;
    uint32_t seconds;
  };
  const Case cases[] = {
      {0, 0}, {18, 0}, {19, 1}, {181, 9}, {182, 10}, {65536, 3601}, {1'573'039, 86'433}};
  for (const Case& c : cases) {
    pc::MachineConfig config;
    config.start_time_of_day = TimeOfDayForTicks(c.ticks);
    pc::Machine machine(config);
    Program program(machine);
    ASSERT_EQ(machine.BiosTickCount(), c.ticks);
    EXPECT_EQ(ClockSeconds(program), c.seconds) << "ticks " << c.ticks;
  }
}

TEST(ClockSecondsTest, WrapsToZeroAtMidnight) {
  pc::MachineConfig config;
  config.start_time_of_day = 86400.0 - 0.5;
  pc::Machine machine(config);
  Program program(machine);
  EXPECT_EQ(ClockSeconds(program), 86'433u);
  machine.Delay(1000);
  EXPECT_EQ(ClockSeconds(program), 0u);
}

TEST(ClockSecondsTest, FollowsTheMachineClock) {
  pc::MachineConfig config;
  config.start_time_of_day = 3600.0;
  pc::Machine machine(config);
  Program program(machine);
  uint32_t before = ClockSeconds(program);
  machine.Delay(10'000);
  // 10 s of machine time is 182 ticks, 10 program seconds within rounding.
  uint32_t after = ClockSeconds(program);
  EXPECT_GE(after - before, 9u);
  EXPECT_LE(after - before, 11u);
}

}  // namespace
}  // namespace miralux
