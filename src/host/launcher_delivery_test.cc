// The launcher's line delivery reaches the board: with --delivery bursty the
// decoder gets its lines late and many at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "host/headless.h"
#include "host/launcher.h"

namespace host {
namespace {

struct Outcome {
  uint64_t sent = 0;          // lines delivered after three seconds
  uint64_t largest_step = 0;  // most lines delivered within one millisecond
};

Outcome RunWithDelivery(const std::string& delivery) {
  Outcome outcome;
  auto signal = std::make_shared<RunSignal>();
  signal->name = "demo";
  signal->delivery = delivery;
  board::BoardPlacement placement;
  std::string error;
  EXPECT_TRUE(board::ParseBoardPlacement("lpt2", placement, error)) << error;
  RigSlot slot;
  HeadlessSession session(
      pc::MachineConfig{}, WithRunSignal(placement, signal, slot, [&](pc::Machine& machine) {
        broadcast::Transmitter& transmitter = slot.rig->board().transmitter();
        for (int ms = 0; ms < 3000; ++ms) {
          machine.Delay(1);
          const uint64_t before = transmitter.PacketsSent();
          transmitter.Deliver(machine.NowMicros(), [](const broadcast::Packet&) {});
          outcome.largest_step = std::max(outcome.largest_step, transmitter.PacketsSent() - before);
        }
        outcome.sent = transmitter.PacketsSent();
        return 0;
      }));
  session.Wait(5);
  EXPECT_TRUE(session.finished());
  return outcome;
}

TEST(LauncherDelivery, BurstyLinesComeLaterAndManyAtOnce) {
  const Outcome even = RunWithDelivery("even");
  const Outcome bursty = RunWithDelivery("bursty:5");
  // Evenly: a field's 16 lines at most within a millisecond, 800 a second.
  EXPECT_LE(even.largest_step, 16u);
  EXPECT_NEAR(static_cast<double>(even.sent), 2400, 16);
  EXPECT_GE(bursty.largest_step, 100u);
  EXPECT_LT(bursty.sent, even.sent);
  EXPECT_GT(bursty.sent + 400, even.sent);  // late by at most about half a second
}

}  // namespace
}  // namespace host
