// A live source through the transmitter: paced however it arrives, and its
// pauses become a lost signal.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "broadcast/transmitter.h"

namespace broadcast {
namespace {

// Lines the test puts in as a reader thread would; numbered in byte 0..1.
class FakeLive : public PacketSource {
 public:
  bool Next(Packet& p) override {
    if (queue.empty()) return false;
    p = queue.front();
    queue.pop_front();
    return true;
  }
  bool Rewind() override { return false; }
  bool IsLive() const override { return true; }
  void Arrive(int count) {
    for (int i = 0; i < count; ++i, ++next) {
      Packet p{};
      p[0] = static_cast<uint8_t>(next);
      p[1] = static_cast<uint8_t>(next >> 8);
      queue.push_back(p);
    }
  }
  std::deque<Packet> queue;
  int next = 0;
};

struct Air {
  Transmitter t;
  FakeLive* live = nullptr;
  std::vector<int> got;
  Air() {
    auto source = std::make_unique<FakeLive>();
    live = source.get();
    t.Tune(std::move(source), false, 0);
  }
  void At(uint64_t micros) {
    t.Deliver(micros, [this](const Packet& p) { got.push_back(p[0] | p[1] << 8); });
  }
  // Runs from `from` to `to` in steps of a millisecond, as a polling
  // program would.
  void Run(uint64_t from, uint64_t to) {
    for (uint64_t now = from; now <= to; now += 1000) At(now);
  }
};

TEST(TransmitterLive, ABurstGoesOutNoFasterThanABroadcast) {
  Air air;
  air.live->Arrive(4000);
  air.Run(0, 1'000'000);
  // 16 lines a field, 50 fields a second: 800 in the first second, in order.
  ASSERT_GE(air.got.size(), 800u);
  ASSERT_LE(air.got.size(), 816u);
  for (size_t i = 0; i < air.got.size(); ++i) ASSERT_EQ(air.got[i], static_cast<int>(i));
  EXPECT_TRUE(air.t.TeletextPresent());
}

TEST(TransmitterLive, LinesAfterAPauseAreNotSentAllAtOnce) {
  Air air;
  air.live->Arrive(10);
  air.Run(0, 400'000);
  ASSERT_EQ(air.got.size(), 10u);
  // Nothing for a while, then a burst: it is paced from its arrival on,
  // not caught up for the pause.
  air.live->Arrive(400);
  air.Run(401'000, 500'000);
  EXPECT_LE(air.got.size(), 10u + 6 * 16);
  EXPECT_GE(air.got.size(), 10u + 4 * 16);
}

TEST(TransmitterLive, ASecondWithoutLinesLosesTheSignalAndLinesBringItBack) {
  Air air;
  air.live->Arrive(16);
  air.Run(0, 100'000);
  ASSERT_EQ(air.got.size(), 16u);
  EXPECT_TRUE(air.t.VideoPresent());
  // Under a second of nothing: still on the air, the field counter runs.
  air.Run(101'000, 900'000);
  EXPECT_TRUE(air.t.VideoPresent());
  EXPECT_TRUE(air.t.TeletextPresent());
  // A second and a bit: lost, and the field counter stands still.
  air.Run(901'000, 1'200'000);
  EXPECT_FALSE(air.t.VideoPresent());
  EXPECT_FALSE(air.t.TeletextPresent());
  const uint64_t fields = air.t.FieldCount(1'200'000);
  air.Run(1'201'000, 5'000'000);
  EXPECT_EQ(air.t.FieldCount(5'000'000), fields);
  EXPECT_FALSE(air.t.VideoPresent());
  // Lines come back: the picture and teletext are there again, the counter
  // runs on, nothing that came is lost.
  air.live->Arrive(32);
  air.Run(5'001'000, 5'200'000);
  EXPECT_TRUE(air.t.VideoPresent());
  EXPECT_TRUE(air.t.TeletextPresent());
  EXPECT_GT(air.t.FieldCount(5'200'000), fields);
  ASSERT_EQ(air.got.size(), 48u);
  for (size_t i = 0; i < air.got.size(); ++i) EXPECT_EQ(air.got[i], static_cast<int>(i));
}

TEST(TransmitterLive, ALiveSourceIsNeverDroppedLikeAnEndedRecording) {
  Air air;
  air.Run(0, 3'000'000);
  EXPECT_TRUE(air.got.empty());
  air.live->Arrive(1);
  air.Run(3'001'000, 3'100'000);
  EXPECT_EQ(air.got.size(), 1u);
}

}  // namespace
}  // namespace broadcast
