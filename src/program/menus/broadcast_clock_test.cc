// Setting the PC clock from the broadcast clock, against the emulated board
// receiving the demo service, whose header clock follows the machine's time.
#include "program/menus/broadcast_clock.h"

#include <gtest/gtest.h>

#include <memory>

#include "broadcast/demo_service.h"
#include "program/hardware/decoder.h"
#include "program/hardware/hardware_test_support.h"
#include "program/ui/keys.h"

namespace miralux {
namespace {

// Tunes the demo service and waits until the header clock can be read.
void ReceiveDemo(BoardRig& rig) {
  pc::Machine& m = rig.machine;
  ASSERT_TRUE(DecoderInit(rig.program));
  rig.board.transmitter().Tune(
      std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo,
                                               [&m] { return m.TimeOfDaySeconds(); }),
      true, m.NowMicros());
  DecoderRequestPage(rig.program, 0, "100", "****");
  const uint64_t end = m.NowMicros() + 5'000'000;
  while (m.NowMicros() < end && DecoderReadClock(rig.program).size() != 8) m.Delay(20);
  ASSERT_EQ(DecoderReadClock(rig.program).size(), 8u);
}

TEST(SetClockFromBroadcastTest, TrustsOnlyAStepOfOneSecond) {
  struct Case {
    int second;       // the PC clock is set to 10:20:<second>.30 first
    bool keyWaiting;  // a key is pressed before the command starts
    bool set;
  };
  const Case cases[] = {
      {59, false, false},  // 10:20:59 -> 10:21:00 is no step of one
      {0, false, true},    // a second later: 10:21:00 -> 10:21:01
      {30, false, true},
      {30, true, false},  // a key ends the wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    BoardRig rig("lpt2");
    pc::Machine& m = rig.machine;
    const int minute = c.second == 59 ? 20 : 21;
    ReceiveDemo(rig);
    ASSERT_TRUE(m.SetTimeOfDay(10, minute, c.second, 30));
    // Wait for the header to show the new time before starting.
    const std::string expected = "10:" + std::to_string(minute) + ":" + (c.second < 10 ? "0" : "") +
                                 std::to_string(c.second);
    const uint64_t end = m.NowMicros() + 2'000'000;
    while (m.NowMicros() < end && DecoderReadClock(rig.program) != expected) m.Delay(10);
    ASSERT_EQ(DecoderReadClock(rig.program), expected);
    if (c.keyWaiting) PushKey(rig.program, 'x', 0x2D);
    const double before = m.TimeOfDaySeconds();
    EXPECT_EQ(SetClockFromBroadcast(rig.program), c.set);
    EXPECT_FALSE(KeyAvailable(rig.program)) << "waiting keys are discarded";
    const double after = m.TimeOfDaySeconds();
    if (c.set) {
      // Set to the new second plus ten hundredths, a moment ago.
      const double target = 10 * 3600 + minute * 60 + c.second + 1 + 0.10;
      EXPECT_GE(after, target);
      EXPECT_LT(after, target + 0.3);
    } else {
      // Untouched: the clock only ran on.
      EXPECT_GE(after, before);
      EXPECT_LT(after - before, 2.0);
    }
  }
}

TEST(SetClockFromBroadcastTest, NoClockWithoutADecoder) {
  BoardRig none("none");
  const double before = none.machine.TimeOfDaySeconds();
  EXPECT_FALSE(SetClockFromBroadcast(none.program));
  EXPECT_LT(none.machine.TimeOfDaySeconds() - before, 1.0);
}

}  // namespace
}  // namespace miralux
