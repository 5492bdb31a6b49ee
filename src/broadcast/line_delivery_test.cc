#include "broadcast/line_delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace broadcast {
namespace {

// Air times of `seconds` of a broadcast from `start`: 16 lines at the start
// of every 20 ms field, 64 us apart.
std::vector<uint64_t> AirTimes(double seconds, uint64_t start = 0) {
  std::vector<uint64_t> times;
  const auto fields = static_cast<uint64_t>(seconds * 50);
  for (uint64_t f = 0; f < fields; ++f) {
    for (uint64_t line = 0; line < 16; ++line) times.push_back(start + f * 20'000 + line * 64);
  }
  return times;
}

std::vector<uint64_t> Deliveries(LineDelivery& delivery, const std::vector<uint64_t>& air) {
  std::vector<uint64_t> at;
  for (uint64_t t : air) at.push_back(delivery.DeliveredAt(t));
  return at;
}

TEST(BurstyDelivery, LinesComeLateInOrderAndInBurstsOfUpToAFewHundred) {
  const BurstProfile profile;
  const std::vector<uint64_t> air = AirTimes(300);
  for (uint64_t seed : {1u, 2u, 3u, 77u, 1234u}) {
    SCOPED_TRACE(seed);
    BurstyDelivery delivery(seed);
    delivery.Restart(0);
    const std::vector<uint64_t> at = Deliveries(delivery, air);
    std::map<uint64_t, int> burst_lines;  // lines handed over at each instant
    uint64_t latest = 0;
    for (size_t i = 0; i < air.size(); ++i) {
      ASSERT_GE(at[i], air[i]) << "line " << i << " delivered before it was on the air";
      ASSERT_GE(at[i], latest) << "line " << i << " overtakes an earlier one";
      latest = at[i];
      // The longest wait: a whole backlog, then the jitter on top.
      ASSERT_LE(at[i] - air[i], profile.max_backlog_micros + profile.max_jitter_micros)
          << "line " << i;
      ++burst_lines[at[i]];
    }
    int largest = 0, in_bursts_of_a_datagram_or_more = 0, backlogs = 0;
    for (const auto& [when, lines] : burst_lines) {
      largest = std::max(largest, lines);
      if (lines >= 28) in_bursts_of_a_datagram_or_more += lines;
      if (lines >= 100) ++backlogs;
    }
    // A backlog holds at most 375 ms of lines (300), the jitter of the
    // burst before it and one field more at its edges.
    const auto most = (profile.max_backlog_micros + profile.max_jitter_micros) * 800 / 1'000'000;
    EXPECT_LE(largest, static_cast<int>(most) + 16);
    EXPECT_GE(largest, 200);
    // Backlogs come now and then, not once a run.
    EXPECT_GE(backlogs, 60);
    // Most lines come many at once.
    EXPECT_GT(in_bursts_of_a_datagram_or_more, static_cast<int>(air.size()) / 2);
    // Instants at which something comes are far fewer than the lines.
    EXPECT_LT(burst_lines.size(), air.size() / 10);
  }
}

TEST(BurstyDelivery, ASeedNamesTheSameBurstsAndARestartBeginsThemAgain) {
  const std::vector<uint64_t> air = AirTimes(30);
  BurstyDelivery a(42), b(42), other(43);
  a.Restart(0);
  b.Restart(0);
  other.Restart(0);
  const std::vector<uint64_t> first = Deliveries(a, air);
  EXPECT_EQ(Deliveries(b, air), first);
  EXPECT_NE(Deliveries(other, air), first);
  // Tuned again later: the same bursts, shifted to the new start.
  constexpr uint64_t kLater = 7'654'321;
  a.Restart(kLater);
  const std::vector<uint64_t> again = Deliveries(a, AirTimes(30, kLater));
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(again[i] - kLater, first[i]) << i;
}

TEST(BurstyDelivery, TheFirstLineAfterARestartComesAtOnce) {
  BurstyDelivery delivery(5);
  delivery.Restart(1'000);
  EXPECT_EQ(delivery.DeliveredAt(1'000), 1'000u);
  // The next field waits for a burst.
  EXPECT_GT(delivery.DeliveredAt(21'000), 21'000u);
}

TEST(LineDeliveryName, EvenBurstyOrASeed) {
  struct Case {
    const char* text;
    bool ok;
    bool bursty;
  } cases[] = {
      {"even", true, false},
      {"bursty", true, true},
      {"bursty:0", true, true},
      {"bursty:18446744073709551615", true, true},
      {"bursty:", false, false},
      {"bursty:x", false, false},
      {"bursty:-3", false, false},
      {"bursty:+3", false, false},
      {"bursty:12ab", false, false},
      {"bursty:18446744073709551616", false, false},
      {"bursty7", false, false},
      {"burst", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<LineDelivery> delivery = std::make_unique<BurstyDelivery>(9);
    std::string error;
    EXPECT_EQ(ParseLineDelivery(c.text, delivery, &error), c.ok);
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(delivery != nullptr, c.bursty);
    }
  }
  // The seed given is the seed used.
  std::unique_ptr<LineDelivery> parsed;
  ASSERT_TRUE(ParseLineDelivery("bursty:31", parsed, nullptr));
  BurstyDelivery direct(31);
  parsed->Restart(0);
  direct.Restart(0);
  const std::vector<uint64_t> air = AirTimes(5);
  EXPECT_EQ(Deliveries(*parsed, air), Deliveries(direct, air));
}

}  // namespace
}  // namespace broadcast
