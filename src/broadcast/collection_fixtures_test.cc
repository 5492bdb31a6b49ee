// The large collection fixtures (written at build time by
// tools/make_collection_fixtures) carry what their description promises:
// the tests and benchmarks that use them rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "broadcast/packet_format.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/t42_source.h"

namespace broadcast {
namespace {

constexpr double kPacketsPerSecond = 800;

struct Fixture {
  ReferenceReceiver rx;
  double seconds = 0;
  // Packet index of every header, by magazine, with its page (0xFF fillers
  // included); and the magazine of every header in order.
  std::map<int, std::vector<std::pair<long, int>>> headers;
  std::vector<int> header_magazines;
};

// One pass of the recording.
void Read(const std::string& name, Fixture& f) {
  std::string error;
  const std::string path = std::string(MIRALUX_FIXTURE_DIR) + "/collection/" + name;
  const auto source = T42Source::Open(path, &error);
  ASSERT_NE(source, nullptr) << error;
  Packet p;
  long i = 0;
  for (; source->Next(p); ++i) {
    f.rx.Feed(p, static_cast<double>(i) / kPacketsPerSecond);
    PageHeader h;
    int magazine = 0, row = 0;
    if (DecodeAddress(p, &magazine, &row) && row == 0 && DecodeHeader(p, &h)) {
      f.headers[magazine].push_back({i, h.page});
      f.header_magazines.push_back(magazine);
    }
  }
  f.seconds = static_cast<double>(i) / kPacketsPerSecond;
}

std::map<int, std::set<uint16_t>> DecimalPages(const ReferenceReceiver& rx) {
  std::map<int, std::set<uint16_t>> pages;
  for (const auto& [page, subcodes] : rx.PagesSent()) {
    if ((page & 0x0F) <= 9 && ((page >> 4) & 0x0F) <= 9) pages[page] = subcodes;
  }
  return pages;
}

std::vector<const ReferenceReceiver::Transmission*> Sent(const ReferenceReceiver& rx, int page) {
  std::vector<const ReferenceReceiver::Transmission*> sent;
  for (const auto& t : rx.transmissions()) {
    if (t.page == page) sent.push_back(&t);
  }
  return sent;
}

TEST(CollectionFixtures, AlbionIsABbcStyleService) {
  Fixture f;
  Read("albion.t42", f);
  const auto pages = DecimalPages(f.rx);
  EXPECT_EQ(pages.size(), 159u);
  EXPECT_NEAR(f.seconds, 64, 0.5);

  // 150: five subpages, one every 12.8 s.
  const auto slow = Sent(f.rx, 0x150);
  ASSERT_EQ(slow.size(), 5u);
  for (size_t i = 0; i < slow.size(); ++i) {
    EXPECT_EQ(slow[i]->subcode, i + 1);
    if (i > 0) {
      EXPECT_NEAR(slow[i]->at_seconds - slow[i - 1]->at_seconds, 12.8, 0.3);
    }
  }

  // Pages that follow a whole page (23 rows) of their magazine, 30 ms
  // after its header, every time they are sent.
  for (const auto& [first, second] : std::vector<std::pair<int, int>>{{0x100, 0x101},
                                                                      {0x200, 0x201},
                                                                      {0x492, 0x493},
                                                                      {0x494, 0x495},
                                                                      {0x496, 0x497},
                                                                      {0x498, 0x499}}) {
    SCOPED_TRACE(std::to_string(first));
    const auto& list = f.headers[second >> 8];
    int pairs = 0;
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].second != (second & 0xFF)) continue;
      EXPECT_EQ(list[i - 1].second, first & 0xFF);
      const double gap = static_cast<double>(list[i].first - list[i - 1].first) / kPacketsPerSecond;
      EXPECT_GE(gap, 0.029);
      EXPECT_LE(gap, 0.041);
      ++pairs;
    }
    EXPECT_GE(pairs, 3);
  }

  // 302: sent as a page of its own and as three subpages.
  EXPECT_EQ(pages.at(0x302), (std::set<uint16_t>{0, 1, 2, 3}));
  // 160: subcodes that are times of day (21:27, then 21:28 from 40 s on,
  // the clock starting at 21:27:20), the newer replacing the older.
  constexpr uint16_t k2127 = 0x1000 | 1 << 7 | 2 << 4 | 7, k2128 = k2127 + 1;
  EXPECT_EQ(pages.at(0x160), (std::set<uint16_t>{k2127, k2128}));
  for (const auto* t : Sent(f.rx, 0x160))
    EXPECT_EQ(t->subcode, t->at_seconds < 40 ? k2127 : k2128) << t->at_seconds;

  // Carousels of several sizes.
  std::set<size_t> sizes;
  for (const auto& [page, subcodes] : pages) {
    if (subcodes.size() > 1 && page != 0x160) sizes.insert(subcodes.size());
  }
  EXPECT_EQ(sizes, (std::set<size_t>{2, 3, 4, 5, 6, 8}));
}

TEST(CollectionFixtures, WessexIsAnItvStyleServiceOfManyCarousels) {
  Fixture f;
  Read("wessex.t42", f);
  const auto pages = DecimalPages(f.rx);
  EXPECT_EQ(pages.size(), 171u);
  size_t carousels = 0, subpages = 0, largest = 0;
  for (const auto& [page, subcodes] : pages) {
    subpages += subcodes.size();
    if (subcodes.size() > 1 && page != 0x812) {
      ++carousels;
      largest = std::max(largest, subcodes.size());
    }
  }
  EXPECT_EQ(carousels, 95u);
  EXPECT_GT(subpages, 500u);
  EXPECT_EQ(largest, 14u);
  EXPECT_EQ(pages.at(0x812).size(), 2u);  // a time code, changing once
}

TEST(CollectionFixtures, AtlasIsALargeServiceWithLongCarousels) {
  Fixture f;
  Read("atlas.t42", f);
  const auto pages = DecimalPages(f.rx);
  EXPECT_EQ(pages.size(), 400u);
  std::map<int, int> per_magazine;
  size_t largest = 0;
  for (const auto& [page, subcodes] : pages) {
    ++per_magazine[page >> 8];
    largest = std::max(largest, subcodes.size());
  }
  EXPECT_EQ(
      per_magazine,
      (std::map<int, int>{{1, 50}, {2, 50}, {3, 50}, {4, 50}, {5, 50}, {6, 50}, {7, 50}, {8, 50}}));
  EXPECT_EQ(largest, 24u);
  // Magazines take turns page by page: a header is seldom followed by
  // another of its magazine; and every magazine ends its rounds with a time
  // filler.
  size_t same = 0;
  for (size_t i = 1; i < f.header_magazines.size(); ++i)
    same += f.header_magazines[i] == f.header_magazines[i - 1];
  EXPECT_LT(same * 10, f.header_magazines.size());
  for (int m = 1; m <= 8; ++m) {
    const auto& list = f.headers[m];
    ASSERT_FALSE(list.empty()) << m;
    EXPECT_GE(
        std::count_if(list.begin(), list.end(), [](const auto& h) { return h.second == 0xFF; }), 3)
        << m;
  }
}

}  // namespace
}  // namespace broadcast
