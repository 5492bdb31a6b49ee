#include "broadcast/demo_top.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/hamming.h"
#include "broadcast/parity.h"
#include "broadcast/teletext_text.h"

namespace broadcast {
namespace {

// A small TOP reader, written from the table layout, to check what a
// receiver learns from the generated tables.
struct TopView {
  std::map<int, int> kinds;                // decimal page -> BTT kind (all 800)
  std::vector<std::pair<int, int>> links;  // (page, type) in table order
  std::map<int, int> counts;               // decimal page -> MPT subpage count
  std::map<int, std::string> titles;       // page -> 12 title bytes (7-bit)
};

int DecimalPage(int i) { return ((1 + i / 100) << 8) | (((i / 10) % 10) << 4) | (i % 10); }

// Every table byte must be an exact code word: stricter receivers accept
// nothing else.
int Nibble(char byte) {
  const auto b = static_cast<uint8_t>(byte);
  EXPECT_TRUE(Hamming84IsCodeWord(b)) << int{b};
  return Hamming84Decode(b);
}

TopView ReadTop(const DemoPlan& plan) {
  TopView view;
  const DemoPage* btt = plan.Find(kBttPage);
  if (btt == nullptr) {
    ADD_FAILURE() << "no BTT";
    return view;
  }
  const auto& rows = btt->subpages[0].rows;
  for (int i = 0; i < 800; ++i) view.kinds[DecimalPage(i)] = Nibble(rows[1 + i / 40][i % 40]);
  const std::string links = rows[21] + rows[22];
  for (int k = 0; k < 10; ++k) {
    const std::string e = links.substr(8 * k, 8);
    const int magazine = Nibble(e[0]);
    if (magazine == 0xF) break;
    if (magazine == 0xE) continue;
    view.links.emplace_back(magazine << 8 | Nibble(e[1]) << 4 | Nibble(e[2]), Nibble(e[7]));
  }
  for (const auto& [page, type] : view.links) {
    const DemoPage* table = plan.Find(page);
    if (table == nullptr) {
      ADD_FAILURE() << "link to missing page " << std::hex << page;
      continue;
    }
    EXPECT_TRUE(table->top_table);
    const auto& t = table->subpages[0].rows;
    if (type == 1) {
      for (int i = 0; i < 800; ++i) view.counts[DecimalPage(i)] = Nibble(t[1 + i / 40][i % 40]);
    } else if (type == 2) {
      for (int e = 0; e < 44; ++e) {
        const std::string entry = t[1 + e / 2].substr((e % 2) * 20, 20);
        const int magazine = Nibble(entry[0]);
        if (magazine == 0xF || magazine == 0xE) continue;
        const int page = magazine << 8 | Nibble(entry[1]) << 4 | Nibble(entry[2]);
        std::string title;
        for (int j = 8; j < 20; ++j) {
          EXPECT_TRUE(HasOddParity(static_cast<uint8_t>(entry[j])));
          title += static_cast<char>(StripParity(static_cast<uint8_t>(entry[j])));
        }
        EXPECT_TRUE(view.titles.emplace(page, title).second) << "two titles for " << page;
      }
    }
  }
  return view;
}

bool IsMultiKind(int kind) {
  return kind == 3 || kind == 5 || kind == 7 || kind == 10 || kind == 11;
}

TEST(DemoTop, TablesDescribeThePagesThatAreSent) {
  for (DemoStation which : {DemoStation::kDemo, DemoStation::kDemo2}) {
    const DemoPlan plan = BuildDemoPlan(which);
    ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
    const TopView top = ReadTop(plan);

    // Kinds: exactly the decimal pages that are sent, multi-page kinds for
    // exactly the carousels.
    int listed = 0;
    for (const auto& [page, kind] : top.kinds) {
      const DemoPage* p = plan.Find(page);
      if (p == nullptr) {
        EXPECT_EQ(kind, 0) << std::hex << page;
        continue;
      }
      ++listed;
      EXPECT_EQ(kind, p->top_kind) << std::hex << page;
      EXPECT_NE(kind, 0) << std::hex << page;
      EXPECT_EQ(IsMultiKind(kind), p->subpage_count() > 1) << std::hex << page;
      // The MPT gives the number of subpages of every carousel.
      EXPECT_EQ(top.counts.at(page), p->subpage_count() > 1 ? p->subpage_count() : 0)
          << std::hex << page;
    }
    int decimal = 0;
    for (const DemoPage& p : plan.pages) {
      decimal += !p.top_table && ((p.number >> 4) & 0xF) <= 9 && (p.number & 0xF) <= 9;
    }
    EXPECT_EQ(listed, decimal);
    EXPECT_GE(listed, 8);

    // Links: one MPT, then the AIT pages, all on 1Fx pages.
    ASSERT_GE(top.links.size(), 2u);
    EXPECT_EQ(top.links[0].second, 1);
    int aits = 0;
    for (const auto& [page, type] : top.links) {
      EXPECT_EQ(page >> 4, 0x1F) << std::hex << page;
      aits += type == 2;
    }
    EXPECT_GE(aits, which == DemoStation::kDemo ? 2 : 1);

    // Titles: every block, group and programme index page, and only those.
    std::map<int, std::string> want;
    for (const DemoPage& p : plan.pages) {
      if (p.top_kind >= kTopProgrammeIndex && p.top_kind <= kTopGroupMulti) {
        EXPECT_FALSE(p.title.empty()) << std::hex << p.number;
      }
      if (!p.title.empty()) want[p.number] = EncodeTeletextRow(p.title, 12);
    }
    EXPECT_EQ(top.titles, want);
  }
}

TEST(DemoTop, TitlesUseGermanLettersAndEveryAitPageHasSome) {
  const DemoPlan plan = BuildDemoPlan(DemoStation::kDemo);
  const TopView top = ReadTop(plan);
  ASSERT_FALSE(top.titles.empty());
  // "Übersicht" for the index: Ü is 0x5D in the German set.
  ASSERT_TRUE(top.titles.count(0x100));
  EXPECT_EQ(top.titles.at(0x100), std::string("\x5D"
                                              "bersicht   "));
  for (const auto& [page, type] : top.links) {
    if (type != 2) continue;
    const DemoPage* ait = plan.Find(page);
    ASSERT_NE(ait, nullptr);
    // The first entry is in use on every AIT page.
    EXPECT_LT(Hamming84Decode(static_cast<uint8_t>(ait->subpages[0].rows[1][0])), 9)
        << std::hex << page;
  }
}

TEST(DemoTop, LinkTableEndsWithTheEndMarker) {
  DemoPlan plan;
  DemoPage page;
  page.number = 0x100;
  page.top_kind = kTopBlock;
  page.title = "Start";
  page.subpages.resize(1);
  plan.pages.push_back(page);
  AddTopTables(plan, 0x1F1, {0x1F2, 0x1F3});
  const DemoPage* btt = plan.Find(kBttPage);
  ASSERT_NE(btt, nullptr);
  const std::string links = btt->subpages[0].rows[21] + btt->subpages[0].rows[22];
  // MPT, AIT, AIT, then all remaining bytes are "end of list".
  const uint8_t mpt_link[8] = {0x02, 0xEA, 0x02, 0x15, 0x15, 0x15, 0x15, 0x02};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint8_t>(links[i]), mpt_link[i]) << i;
  for (size_t i = 24; i < links.size(); ++i) EXPECT_EQ(static_cast<uint8_t>(links[i]), 0xEA) << i;
  // One title and two AIT pages: the second AIT has no entry in use.
  const DemoPage* second = plan.Find(0x1F3);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<uint8_t>(second->subpages[0].rows[1][0]), 0xEA);
  // BTT row 1 byte 0 is page 100: a block page.
  EXPECT_EQ(Hamming84Decode(static_cast<uint8_t>(btt->subpages[0].rows[1][0])), kTopBlock);
}

}  // namespace
}  // namespace broadcast
