#include "pc/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace pc {
namespace {

constexpr double kNoon = 12 * 3600.0;
constexpr uint64_t kNoonMicros = 12ULL * 3600 * 1'000'000;

TEST(ClockRunAheadTest, VirtualTimeHasNothingToRunAheadOf) {
  Clock clock(TimeMode::kVirtual, kNoon);
  clock.RunAhead();
  EXPECT_FALSE(clock.running_ahead());
  clock.Advance(5'000'000);
  clock.FollowWall();
  EXPECT_EQ(clock.NowMicros(), 5'000'000u);
  EXPECT_EQ(clock.TimeOfDayMicros(), kNoonMicros + 5'000'000);
}

TEST(ClockRunAheadTest, MachineTimeMovesWithTheCostsAloneAndNeverStepsBack) {
  Clock clock(TimeMode::kWall, kNoon);
  clock.RunAhead();
  ASSERT_TRUE(clock.running_ahead());
  clock.Advance(2'000'000);  // two seconds of pauses, in no time at all
  EXPECT_EQ(clock.NowMicros(), 2'000'000u);
  EXPECT_EQ(clock.TimeOfDayMicros(), kNoonMicros + 2'000'000);
  EXPECT_GT(clock.LeadMicros(), 1'900'000u);

  clock.FollowWall();
  EXPECT_FALSE(clock.running_ahead());
  EXPECT_EQ(clock.LeadMicros(), 0u);
  // Machine time goes on from the costs and then with the wall.
  const uint64_t after = clock.NowMicros();
  EXPECT_GE(after, 2'000'000u);
  EXPECT_LT(after, 2'100'000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(clock.NowMicros(), after + 20'000);
}

TEST(ClockRunAheadTest, TimeOfDayGivesBackItsLeadWithoutSteppingBack) {
  Clock clock(TimeMode::kWall, kNoon);
  const auto start = std::chrono::steady_clock::now();
  clock.RunAhead();
  constexpr uint64_t kLead = 20'000;
  clock.Advance(kLead);
  clock.FollowWall();
  // Right after, the time of day stands where the run ahead took it.
  uint64_t previous = clock.TimeOfDayMicros();
  EXPECT_GE(previous, kNoonMicros + kLead);
  EXPECT_LT(previous, kNoonMicros + kLead + 5'000);
  // It runs slow by a tenth, never back, until it is the wall's again.
  const auto until = start + std::chrono::milliseconds(10 * kLead / 1000 + 60);
  while (std::chrono::steady_clock::now() < until) {
    const uint64_t now = clock.TimeOfDayMicros();
    ASSERT_GE(now, previous);
    previous = now;
  }
  const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  const int64_t off = static_cast<int64_t>(clock.TimeOfDayMicros() - kNoonMicros) - wall;
  EXPECT_LT(std::abs(off), 2'000);
}

TEST(ClockRunAheadTest, SettingTheTimeOfDayEndsTheGivingBack) {
  Clock clock(TimeMode::kWall, kNoon);
  clock.RunAhead();
  clock.Advance(3'000'000);
  clock.FollowWall();
  clock.SetTimeOfDay(8 * 3600.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A clock that still gave back its lead would stand 10 ms behind.
  const uint64_t eight = 8ULL * 3600 * 1'000'000;
  EXPECT_GE(clock.TimeOfDayMicros(), eight + 100'000);
  EXPECT_LT(clock.TimeOfDayMicros(), eight + 150'000);
}

}  // namespace
}  // namespace pc
