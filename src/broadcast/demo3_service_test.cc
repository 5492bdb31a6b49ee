// The third demo station sends what real services send: checked on its
// packet stream with the reference receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/demo_service.h"
#include "broadcast/hamming.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"

namespace broadcast {
namespace {

// Runs the packet streams of the demo stations through the reference receiver and compares what
// arrives with the plan behind them. Receive drives a service whose clock is computed from the
// number of packets sent, so two minutes of air time need no waiting. Most tests share one such
// run through TwoMinutes and pick the transmissions of a page with Of or Subcodes, while others
// look at a plan or a second source directly. The rate is in packets per second, so packet 400
// arrives at 0.5 s.
constexpr int kRate = 800;

// Owns its copy of the plan, because the service that made it ends with Receive.
struct Demo3Run {
  ReferenceReceiver rx;
  DemoPlan plan;
};

// `seconds` of demo3 from 21:27:00 on.
Demo3Run Receive(double seconds) {
  // This counter is the only clock. The service reads it by reference through the lambda, so it
  // must be raised only after Next and Feed have used the same moment.
  uint64_t sent = 0;
  DemoService service(DemoStation::kDemo3, [&] { return 21 * 3600.0 + 27 * 60 + sent / 800.0; });
  Demo3Run run;
  run.plan = service.plan();
  Packet p;
  for (; sent < static_cast<uint64_t>(seconds * kRate); ++sent) {
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(service.Next(p));
    run.rx.Feed(p, static_cast<double>(sent) / kRate);
  }
  return run;
}

// The run of 96,000 packets is made on the first call and then shared. It is const, so no test can
// change what another sees.
const Demo3Run& TwoMinutes() {
  static const Demo3Run run = Receive(120);
  return run;
}

// The pointers lead into the run's receiver, so the run must outlive the result.
std::vector<const ReferenceReceiver::Transmission*> Of(const Demo3Run& run, int page) {
  std::vector<const ReferenceReceiver::Transmission*> out;
  for (const auto& t : run.rx.transmissions()) {
    if (t.page == page) out.push_back(&t);
  }
  return out;
}

// Repeats collapse in the set: it tells which subcodes went out, not how often.
std::set<uint16_t> Subcodes(const Demo3Run& run, int page) {
  std::set<uint16_t> codes;
  for (const auto* t : Of(run, page)) codes.insert(t->subcode);
  return codes;
}

TEST(Demo3, IsSoundAndOpensByName) {
  const DemoPlan plan = BuildDemoPlan(DemoStation::kDemo3);
  EXPECT_TRUE(plan.problems.empty()) << plan.problems.front();
  EXPECT_EQ(plan.station_name, "ORBIT");
  EXPECT_STREQ(DemoSignalName(DemoStation::kDemo3), "demo3");
  std::string error;
  EXPECT_NE(OpenSource(
                "demo3", [] { return 0.0; }, &error),
            nullptr)
      << error;
}

TEST(Demo3, EveryPageOnAirGoesOutAndTheAnnouncedOnesDoNot) {
  const Demo3Run& run = TwoMinutes();
  const auto sent = run.rx.PagesSent();
  for (const DemoPage& page : run.plan.pages) {
    if (page.on_air) {
      EXPECT_TRUE(sent.count(page.number)) << std::hex << page.number;
    } else {
      EXPECT_FALSE(sent.count(page.number)) << std::hex << page.number;
      // Without a TOP kind the page would be merely absent, not announced.
      EXPECT_NE(page.top_kind, kTopNone) << "TOP announces it";
    }
  }
}

TEST(Demo3, CarouselsAreNumberedAsRealServicesNumberThem) {
  const Demo3Run& run = TwoMinutes();
  // The digits read as decimal, so 0x09 is followed by 0x10, and numbers may be left out, as 0x02
  // is here.
  EXPECT_EQ(Subcodes(run, 0x310), (std::set<uint16_t>{0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                      0x09, 0x10, 0x11, 0x12, 0x15, 0x34}));
  // Times of day: 08:00, 12:30, 18:45, 20:15.
  EXPECT_EQ(Subcodes(run, 0x320).size(), 4u);
  // One field for each digit of 20:15, which gives 0x1015.
  EXPECT_TRUE(Subcodes(run, 0x320).count((2 << 11) | (0 << 7) | (1 << 4) | 5));
  EXPECT_EQ(Subcodes(run, 0x330), (std::set<uint16_t>{0x05}));
  EXPECT_EQ(Subcodes(run, 0x340), (std::set<uint16_t>{0x01}));
  EXPECT_EQ(Subcodes(run, 0x341), (std::set<uint16_t>{0x01}));
  EXPECT_EQ(Subcodes(run, 0x360).size(), 3u);
  // The plan states six although only three subpages are sent.
  EXPECT_EQ(run.plan.Find(0x360)->mpt_count, 6);
}

TEST(Demo3, OneSubpageIsAlwaysCutShort) {
  for (const auto* t : Of(TwoMinutes(), 0x350)) {
    if (t->subcode == 3) {
      EXPECT_EQ(t->rows_sent, 3);
    } else {
      EXPECT_GT(t->rows_sent, 3);
    }
  }
}

TEST(Demo3, BurstSubpagesFollowEachOther60To80MsApart) {
  const auto sent = Of(TwoMinutes(), 0x370);
  ASSERT_GE(sent.size(), 10u);
  int back_to_back = 0;
  for (size_t i = 1; i < sent.size(); ++i) {
    // Skips pairs that are not neighbours in a burst, such as the step from the last subpage back
    // to the first.
    if (sent[i]->subcode != sent[i - 1]->subcode + 1) continue;
    const double gap = sent[i]->at_seconds - sent[i - 1]->at_seconds;
    // At 800 packets a second this is 48 to 64 packets.
    EXPECT_GE(gap, 0.060);
    EXPECT_LE(gap, 0.080);
    ++back_to_back;
  }
  // Makes sure that the loop above has compared enough pairs to mean something.
  EXPECT_GE(back_to_back, 8);
}

TEST(Demo3, QuizSubpagesComeWithoutTheEraseBitAndCarryOtherRows) {
  const auto sent = Of(TwoMinutes(), 0x380);
  ASSERT_GE(sent.size(), 4u);
  std::set<uint16_t> codes;
  for (const auto* t : sent) {
    EXPECT_FALSE(t->erase);
    codes.insert(t->subcode);
  }
  EXPECT_EQ(codes.size(), 4u);
}

TEST(Demo3, HeadersVaryAsOnRealServices) {
  const Demo3Run& run = TwoMinutes();
  // hhmm:ss, right-aligned: " 2127:11".
  for (const auto* t : Of(run, 0x401)) {
    // The last eight columns of the header text start at 24.
    const std::string clock = t->header_text.substr(24);
    EXPECT_EQ(clock[0], ' ');
    EXPECT_EQ(clock[5], ':');
    EXPECT_TRUE(clock.substr(1, 2) == "21" && clock.substr(3, 2) >= "27") << clock;
  }
  for (const auto* t : Of(run, 0x300)) EXPECT_EQ(t->header_text.substr(24), std::string(8, ' '));
  for (const auto* t : Of(run, 0x501)) EXPECT_EQ(t->header_text.find("ORBIT"), 4u);
  for (const auto* t : Of(run, 0x201)) EXPECT_EQ(t->header_text.find("ORBIT"), 0u);
}

TEST(Demo3, ShortPagesBringHeaders4To8PacketsApart) {
  const auto& gaps = TwoMinutes().rx.header_gaps();
  // A gap of 4 to 8 packets lasts 5 to 10 ms.
  const auto close =
      std::count_if(gaps.begin(), gaps.end(), [](int g) { return g >= 4 && g <= 8; });
  EXPECT_GT(close, 100);
}

TEST(Demo3, NoiseHeadersCarryPagesThatDoNotExist) {
  const Demo3Run& run = TwoMinutes();
  int noise = 0;
  for (const auto& t : run.rx.transmissions()) {
    // A page number the plan does not know marks a noise header, which must come without rows and
    // without the station's name.
    if (run.plan.Find(t.page) != nullptr) continue;
    ++noise;
    EXPECT_EQ(t.rows_sent, 0);
    EXPECT_EQ(t.header_text.find("ORBIT"), std::string::npos);
  }
  EXPECT_GT(noise, 10);
}

TEST(Demo3, HeadersCarryTheDateTheyAreGiven) {
  DemoOptions options;
  options.year = 2026;
  options.month = 12;
  options.day = 16;
  std::string error;
  auto source = OpenSource(
      "demo", [] { return 12 * 3600.0; }, &error, nullptr, options);
  ASSERT_NE(source, nullptr) << error;
  ReferenceReceiver rx;
  Packet p;
  // 4000 packets are five seconds of air time.
  for (int i = 0; i < 4000; ++i) {
    ASSERT_TRUE(source->Next(p));
    rx.Feed(p, i / 800.0);
  }
  ASSERT_FALSE(rx.transmissions().empty());
  // 16 December 2026 is a Wednesday, "Mi" in German.
  EXPECT_NE(rx.transmissions().front().header_text.find("Mi 16.12."), std::string::npos)
      << rx.transmissions().front().header_text;
}

TEST(Demo3, BttLinksBackToItself) {
  const DemoPlan plan = BuildDemoPlan(DemoStation::kDemo3);
  const DemoPage* btt = plan.Find(0x1F0);
  ASSERT_NE(btt, nullptr);
  // Each link takes eight bytes, so the third starts at 16: three page digits first, the type in
  // its last byte.
  const std::string& links = btt->subpages[0].rows[21];
  // Third link: page 1F0, type 2.
  EXPECT_EQ(Hamming84Decode(static_cast<uint8_t>(links[16])), 1);
  EXPECT_EQ(Hamming84Decode(static_cast<uint8_t>(links[17])), 0xF);
  EXPECT_EQ(Hamming84Decode(static_cast<uint8_t>(links[18])), 0);
  EXPECT_EQ(Hamming84Decode(static_cast<uint8_t>(links[23])), 2);
}

TEST(Demo3, WholeServiceWithinAMinute) {
  const Demo3Run run = Receive(60);
  const auto sent = run.rx.PagesSent();
  for (const DemoPage& page : run.plan.pages) {
    if (!page.on_air) continue;
    // Must stop the test here, as sent.at() below would throw for a missing page.
    ASSERT_TRUE(sent.count(page.number)) << std::hex << page.number;
    std::set<uint16_t> want;
    for (int i = 0; i < page.subpage_count(); ++i) want.insert(page.SubcodeOf(i));
    // Compares whole sets, so a stray subcode fails as well as a missing one.
    EXPECT_EQ(sent.at(page.number), want) << std::hex << page.number;
  }
}

}  // namespace
}  // namespace broadcast
