#include "broadcast/transmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace broadcast {
namespace {

// Packets numbered 0, 1, 2... in their first bytes; `length` 0 = endless.
class NumberedSource : public PacketSource {
 public:
  NumberedSource(uint8_t tag, uint32_t length, bool can_rewind = true)
      : tag_(tag), length_(length), can_rewind_(can_rewind) {}
  bool Next(Packet& p) override {
    if (length_ != 0 && next_ >= length_) return false;
    p.fill(0);
    p[0] = tag_;
    p[1] = static_cast<uint8_t>(next_);
    p[2] = static_cast<uint8_t>(next_ >> 8);
    p[3] = static_cast<uint8_t>(next_ >> 16);
    ++next_;
    return true;
  }
  bool Rewind() override {
    if (!can_rewind_) return false;
    next_ = 0;
    return true;
  }

 private:
  uint8_t tag_;
  uint32_t length_;
  bool can_rewind_;
  uint32_t next_ = 0;
};

struct Received {
  uint8_t tag;
  uint32_t number;
};

class Collector {
 public:
  void Deliver(Transmitter& t, uint64_t now) {
    t.Deliver(now, [this](const Packet& p) {
      got.push_back({p[0], p[1] | (uint32_t{p[2]} << 8) | (uint32_t{p[3]} << 16)});
    });
  }
  std::vector<Received> got;
};

TEST(Transmitter, PacesPacketsByLinesAndFields) {
  struct Case {
    int lines, fields;
    uint64_t until_micros;
    size_t expected;
  };
  const Case cases[] = {
      {16, 50, 0, 1},            // the first line goes out at the tune
      {16, 50, 999'999, 800},    // one second: 800 packets
      {16, 50, 1'000'000, 801},  // the next field starts
      {16, 50, 10'000'000 - 1, 8000},
      {10, 25, 2'000'000 - 1, 500},   // a sparser service
      {16, 50, 19'999, 16},           // one field
      {16, 50, 20'000 + 64 * 3, 20},  // lines of the second field follow at 64 us
  };
  for (const Case& c : cases) {
    Transmitter t(c.lines, c.fields);
    t.Tune(std::make_unique<NumberedSource>(1, 0), false, 5'000);
    Collector col;
    col.Deliver(t, 4'999);  // before the tune nothing is on the air
    EXPECT_TRUE(col.got.empty());
    col.Deliver(t, 5'000 + c.until_micros);
    EXPECT_EQ(col.got.size(), c.expected) << c.lines << "x" << c.fields << " " << c.until_micros;
    EXPECT_EQ(t.PacketsSent(), c.expected);
    for (size_t i = 0; i < col.got.size(); ++i) ASSERT_EQ(col.got[i].number, i);
  }
}

TEST(Transmitter, SmallStepsDeliverTheSamePacketsAsOneBigStep) {
  Transmitter a, b;
  a.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  b.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  Collector ca, cb;
  // Odd steps of 7 us, then exactly where the big step ends.
  std::vector<uint64_t> times;
  for (uint64_t now = 0; now < 3'000'000; now += 7) times.push_back(now);
  times.push_back(3'000'000);
  for (uint64_t now : times) {
    // When nothing is due, Deliver must not call the sink.
    const bool due = a.PacketDue(now);
    const size_t before = ca.got.size();
    ca.Deliver(a, now);
    EXPECT_EQ(ca.got.size() > before, due) << now;
  }
  cb.Deliver(b, 3'000'000);
  ASSERT_EQ(ca.got.size(), cb.got.size());
  EXPECT_EQ(ca.got.size(), 2401u);
  for (size_t i = 0; i < ca.got.size(); ++i) EXPECT_EQ(ca.got[i].number, i);
}

TEST(Transmitter, LoopsARecordingOrEndsItsTeletext) {
  for (bool loop : {false, true}) {
    Transmitter t;
    t.Tune(std::make_unique<NumberedSource>(7, 5), loop, 0);
    Collector col;
    col.Deliver(t, 999'999);  // 800 lines' worth of time
    EXPECT_TRUE(t.VideoPresent());
    if (loop) {
      ASSERT_EQ(col.got.size(), 800u);
      for (size_t i = 0; i < col.got.size(); ++i) EXPECT_EQ(col.got[i].number, i % 5) << i;
      EXPECT_TRUE(t.TeletextPresent());
    } else {
      ASSERT_EQ(col.got.size(), 5u);
      EXPECT_FALSE(t.TeletextPresent());
      // Nothing more is due, ever.
      EXPECT_FALSE(t.PacketDue(100'000'000));
    }
  }
}

TEST(Transmitter, EmptyOrUnrewindableRecordingsDoNotSpin) {
  struct Case {
    uint32_t length;
    bool can_rewind;
    size_t expected;
  };
  // Looping needs a rewind: a recording that cannot start again ends after
  // one pass.
  const Case cases[] = {{1, false, 1}, {3, false, 3}, {2, true, 800}};
  for (const Case& c : cases) {
    Transmitter t;
    t.Tune(std::make_unique<NumberedSource>(1, c.length, c.can_rewind), true, 0);
    Collector col;
    col.Deliver(t, 999'999);
    EXPECT_EQ(col.got.size(), c.expected) << c.length;
    EXPECT_EQ(t.TeletextPresent(), c.can_rewind) << c.length;
    EXPECT_TRUE(t.VideoPresent());
  }
  class Empty : public PacketSource {
   public:
    bool Next(Packet&) override { return false; }
    bool Rewind() override { return true; }
  };
  Transmitter t;
  t.Tune(std::make_unique<Empty>(), true, 0);
  Collector col;
  col.Deliver(t, 1'000'000);
  EXPECT_TRUE(col.got.empty());
  EXPECT_FALSE(t.TeletextPresent());
}

TEST(Transmitter, ChannelChangeAndLostSignal) {
  Transmitter t;
  Collector col;
  EXPECT_FALSE(t.VideoPresent());  // nothing tuned yet
  t.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  col.Deliver(t, 99'999);  // 5 fields
  EXPECT_EQ(col.got.size(), 80u);
  EXPECT_EQ(t.FieldCount(99'999), 4u);

  // Channel change at 0.1 s: the new station's first packet comes at once.
  t.Tune(std::make_unique<NumberedSource>(2, 0), false, 100'000);
  col.Deliver(t, 100'000 + 19'999);
  ASSERT_EQ(col.got.size(), 96u);
  EXPECT_EQ(col.got[79].tag, 1);
  EXPECT_EQ(col.got[80].tag, 2);
  EXPECT_EQ(col.got[80].number, 0u);

  // Signal lost at 0.2 s: no picture, no teletext, the field counter stops.
  t.Silence(200'000);
  EXPECT_FALSE(t.VideoPresent());
  EXPECT_FALSE(t.TeletextPresent());
  const uint64_t fields = t.FieldCount(200'000);
  EXPECT_EQ(fields, 10u);
  col.Deliver(t, 5'000'000);
  EXPECT_EQ(col.got.size(), 96u);
  EXPECT_EQ(t.FieldCount(5'000'000), fields);

  // A null source is a lost signal too; tuning back resumes the counter.
  t.Tune(nullptr, false, 5'000'000);
  EXPECT_FALSE(t.VideoPresent());
  t.Tune(std::make_unique<NumberedSource>(3, 0), false, 6'000'000);
  EXPECT_TRUE(t.TeletextPresent());
  EXPECT_EQ(t.FieldCount(7'000'000), fields + 50);
  col.Deliver(t, 6'000'000);
  EXPECT_EQ(col.got.back().tag, 3);
}

TEST(Transmitter, BurstyDeliveryHandsOverTheSameLinesLaterAndManyAtOnce) {
  Transmitter even, bursty;
  bursty.SetLineDelivery(std::make_unique<BurstyDelivery>(11));
  even.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  bursty.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  Collector ce, cb;
  size_t largest_step = 0;
  // The receiver looks every millisecond, as a program busy on the bus.
  for (uint64_t now = 0; now <= 60'000'000; now += 1'000) {
    ce.Deliver(even, now);
    const size_t before = cb.got.size();
    cb.Deliver(bursty, now);
    largest_step = std::max(largest_step, cb.got.size() - before);
    // Never ahead of the broadcast.
    ASSERT_LE(cb.got.size(), ce.got.size()) << now;
    ASSERT_EQ(bursty.FieldCount(now), even.FieldCount(now)) << now;
  }
  // Late by at most a backlog and its jitter.
  const BurstProfile profile;
  EXPECT_GE(
      cb.got.size() + (profile.max_backlog_micros + profile.max_jitter_micros) * 800 / 1'000'000,
      ce.got.size());
  EXPECT_GE(largest_step, 200u);
  for (size_t i = 0; i < cb.got.size(); ++i) ASSERT_EQ(cb.got[i].number, i);
}

TEST(Transmitter, BurstyDeliveryStartsAfreshAtAChannelChange) {
  Transmitter t;
  t.SetLineDelivery(std::make_unique<BurstyDelivery>(3));
  t.Tune(std::make_unique<NumberedSource>(1, 0), false, 0);
  Collector col;
  col.Deliver(t, 2'000'000);
  const size_t first_station = col.got.size();
  // What was buffered of the old station is gone; the new one's first
  // line comes at once.
  t.Tune(std::make_unique<NumberedSource>(2, 0), false, 2'000'000);
  col.Deliver(t, 2'000'000);
  ASSERT_EQ(col.got.size(), first_station + 1);
  EXPECT_EQ(col.got.back().tag, 2);
  EXPECT_EQ(col.got.back().number, 0u);
  // Switched back to even delivery in the middle: lines come as they go on
  // the air again, none lost or repeated.
  col.Deliver(t, 2'500'000);
  t.SetLineDelivery(nullptr);
  col.Deliver(t, 4'000'000 - 1);
  EXPECT_EQ(col.got.size() - first_station, 1600u);
  for (size_t i = first_station; i < col.got.size(); ++i)
    ASSERT_EQ(col.got[i].number, i - first_station);
}

}  // namespace
}  // namespace broadcast
