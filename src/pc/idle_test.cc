#include "pc/idle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

MachineConfig WallConfig() {
  MachineConfig config;
  config.time_mode = TimeMode::kWall;
  return config;
}

// A watch whose next change is `step` after every look; it has news at the
// look numbered `news_at` (0: never).
class StepWatch : public IdleWatch {
 public:
  StepWatch(Machine& machine, uint64_t step, int news_at)
      : machine_(machine), step_(step), news_at_(news_at) {}
  void BeginIdle() override {
    ++begun;
    next_ = machine_.NowMicros() + step_;
  }
  uint64_t NextChangeMicros() const override { return next_; }
  bool ChangedSinceIdle(uint64_t now_micros) override {
    ++looks;
    seen.push_back(now_micros);
    next_ = now_micros + step_;
    return looks == news_at_;
  }
  int begun = 0;
  int looks = 0;
  std::vector<uint64_t> seen;

 private:
  Machine& machine_;
  uint64_t step_;
  int news_at_;
  uint64_t next_ = 0;
};

// Sleeps as asked, records how long; input at the call numbered `input_at`.
struct RecordingWait {
  int input_at = 0;
  std::vector<uint64_t> asked;
  bool operator()(uint64_t micros) {
    asked.push_back(micros);
    if (static_cast<int>(asked.size()) == input_at) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    return false;
  }
};

TEST(SleepUntilNewsTest, EndsAtNewsOrInputAndWaitsAsTheWatchSaysButAFieldAtLeast) {
  constexpr uint64_t kOften = 2000;     // a line of the signal
  constexpr uint64_t kRarely = 50'000;  // a quiet signal
  struct Case {
    const char* name;
    uint64_t step;  // the watch's next change after each look
    int news_at;
    int input_at;
    size_t waits;  // calls of the input wait
    int looks;     // looks at the watch
    uint64_t shortest_wait, longest_wait;
  };
  const Case cases[] = {
      {"news at the third look", kRarely, 3, 0, 3, 3, kWatchLookMicros, kRarely + 1000},
      {"input first", kRarely, 0, 1, 1, 0, kWatchLookMicros, kRarely + 1000},
      {"input after a look without news", kRarely, 0, 2, 2, 1, kWatchLookMicros, kRarely + 1000},
      // Changes with every line are looked at once a field, not each time.
      {"a busy signal", kOften, 3, 0, 3, 3, kWatchLookMicros, kWatchLookMicros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine(WallConfig());
    StepWatch watch(machine, c.step, c.news_at);
    RecordingWait wait{c.input_at, {}};
    // The sleep also ends at the next second of the day: keep well clear.
    const uint64_t second = 1'000'000;
    const uint64_t to_next_second = second - machine.clock().TimeOfDayMicros() % second;
    if (to_next_second < 300'000)
      std::this_thread::sleep_for(std::chrono::microseconds(to_next_second + 10'000));
    SleepUntilNews(machine, &watch, std::ref(wait));
    EXPECT_EQ(watch.begun, 1);
    EXPECT_EQ(wait.asked.size(), c.waits);
    EXPECT_EQ(watch.looks, c.looks);
    // Up to the watch's next change (read a moment before the wait began).
    for (uint64_t asked : wait.asked) {
      EXPECT_GE(asked, c.shortest_wait);
      EXPECT_LE(asked, c.longest_wait);
    }
    // The cost account caught up with the time slept.
    EXPECT_GE(machine.clock().cost_micros() + 1000, machine.NowMicros());
  }
}

TEST(SleepUntilNewsTest, WithoutNewsWakesAtTheNextSecondOfTheDay) {
  Machine machine(WallConfig());
  RecordingWait wait;
  const uint64_t second_before = machine.clock().TimeOfDayMicros() / 1'000'000;
  SleepUntilNews(machine, nullptr, std::ref(wait));
  const uint64_t seconds_on =
      (machine.clock().TimeOfDayMicros() / 1'000'000 + 86'400 - second_before) % 86'400;
  EXPECT_GE(seconds_on, 1u);
  EXPECT_LE(seconds_on, 2u) << "a loaded host may oversleep a little, not a whole second";
  ASSERT_FALSE(wait.asked.empty());
  EXPECT_LE(wait.asked.front(), 1'000'000u);
}

}  // namespace
}  // namespace pc
