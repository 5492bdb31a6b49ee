#include "program/acquisition/header_scan.h"

#include <gtest/gtest.h>

#include <map>

#include "broadcast/demo_plan.h"
#include "program/acquisition/acquisition_test_rig.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"

namespace miralux {
namespace {

using testing::AcquisitionRig;
using testing::ScriptedPage;

constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyEnter = 0x1C0D;
constexpr uint16_t kKeyEsc = 0x011B;

// Rows enough to keep a header in the page memory for a while, as on air.
std::vector<std::string> Rows(const std::string& text) {
  return std::vector<std::string>(20, text);
}

// Pages on the air and the kind the scan must give them.
std::vector<ScriptedPage> Service() {
  return {
      {1, 0x00, 0, Rows("index")},      {1, 0x50, 1, Rows("carousel 1")},
      {1, 0xF0, 0, Rows("top")},        {1, 0x50, 2, Rows("carousel 2")},
      {8, 0xA5, 0, Rows("hex page")},   {7, 0x99, 3, Rows("sub 3")},
      {8, 0x00, 0, Rows("magazine 8")}, {4, 0x07, 0x1234 & 0x3F7F, Rows("odd subcode")},
  };
}

const std::map<uint16_t, uint8_t> kSeenKinds = {
    {0x100, 8}, {0x150, 10}, {0x8A5, 8}, {0x799, 10}, {0x800, 8}, {0x407, 10},
};

class HeaderScanTest : public ::testing::Test {
 protected:
  HeaderScanTest() : rig_(Service()) {}
  void SetUp() override {
    Program& p = rig_.program();
    p.files.StationTable[1].name = "TESTTV";
    ASSERT_TRUE(AcquisitionInit(p, true));
  }
  AcquisitionRig rig_;
};

TEST_F(HeaderScanTest, WithoutBttExactlyTheSeenPagesExist) {
  Program& p = rig_.program();
  p.acquisition.records[2].requestedPage = "150";
  p.acquisition.records[2].idle = false;
  p.acquisition.records[2].lastSubpage = 7;
  rig_.machine().PushKeyWord(kKeyEsc);  // typed during the scan: discarded
  uint32_t start = ClockSeconds(p);
  HeaderScan(p, 50);
  EXPECT_EQ(ClockSeconds(p) - start, 51u);
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    auto seen = kSeenKinds.find(n);
    uint8_t expected = seen == kSeenKinds.end() ? kKindNotTransmitted : seen->second;
    ASSERT_EQ(p.acquisition.PageTypeTable[PageTableIndex(n)], expected) << PageText(n);
  }
  EXPECT_TRUE(p.acquisition.BttReceived);
  EXPECT_TRUE(p.acquisition.SingleList[PageTableIndex(0x100)].wanted);
  EXPECT_TRUE(p.acquisition.MultiList[PageTableIndex(0x150)].wanted);
  EXPECT_FALSE(p.acquisition.MultiList[PageTableIndex(0x151)].wanted);
  EXPECT_EQ(p.acquisition.records[2].lastSubpage, 0);
  EXPECT_FALSE(rig_.machine().KeyAvailable());
}

TEST_F(HeaderScanTest, DemoServiceGivesExactlyItsPagesTheirKinds) {
  Program& p = rig_.program();
  rig_.TuneSignal("demo");
  HeaderScan(p, 50);
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo);
  std::map<uint16_t, uint8_t> expected;
  for (const broadcast::DemoPage& page : plan.pages) {
    if ((page.number & 0xF00) == 0x100 && (page.number & 0xF0) == 0xF0) continue;  // 1Fx
    expected[static_cast<uint16_t>(page.number)] = page.subpage_count() > 1 ? 10 : 8;
  }
  ASSERT_GT(expected.size(), 10u);
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    auto it = expected.find(n);
    ASSERT_EQ(p.acquisition.PageTypeTable[PageTableIndex(n)],
              it == expected.end() ? kKindNotTransmitted : it->second)
        << PageText(n);
  }
}

TEST_F(HeaderScanTest, AfterABttEarlierKindsStayAndHexPagesBecomeUnknown) {
  Program& p = rig_.program();
  p.acquisition.BttReceived = true;
  p.acquisition.HexPages = true;
  p.acquisition.PageTypeTable[PageTableIndex(0x300)] = 2;
  HeaderScan(p, 10);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x300)], 2);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x150)], 10);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x8A5)], kKindUnknown);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x1A0)], kKindUnknown);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x1F0)], kKindUnknown);
}

TEST_F(HeaderScanTest, MissingBttAsksForTheScanOnceAndYesRunsIt) {
  Program& p = rig_.program();
  p.settings.SinglePageTimeLimit = 5;
  p.settings.BttRefreshSeconds = 20;
  InstallIdleHook(p);
  // The demo of this rig sends no 1F0 with TOP data... but it sends a 1F0
  // header; take it off the air so the BTT request times out.
  auto pages = Service();
  pages.erase(pages.begin() + 2);
  rig_.Tune(pages);
  rig_.machine().PushKeyWord(kKeyDown);  // "yes" to the header scan
  rig_.machine().PushKeyWord(kKeyEnter);
  ASSERT_TRUE(rig_.PollUntil([&] { return p.acquisition.BttReceived; }, 70));
  EXPECT_FALSE(rig_.machine().KeyAvailable());
  EXPECT_FALSE(p.acquisition.BttAutoRefresh);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x799)], 10);
  // No more automatic BTT requests, so no second question, even past the
  // refresh interval.
  for (int i = 0; i < 3; ++i) rig_.machine().PushKeyWord(kKeyEsc);
  rig_.PollUntil([] { return false; }, 45);
  int left = 0;
  while (rig_.machine().KeyAvailable()) {
    rig_.machine().ReadKeyWord();
    ++left;
  }
  EXPECT_EQ(left, 3);
}

// Demo3 sends short pages whose headers follow 4..8 packets apart, and noise
// headers with page numbers it does not have: the scan sees every page of the
// station and none of the noise.
TEST_F(HeaderScanTest, Demo3GivesItsPagesAndNoNoise) {
  Program& p = rig_.program();
  rig_.TuneSignal("demo3");
  p.acquisition.CurrentStation = "ORBIT";
  p.acquisition.StationNameLength = 5;
  p.acquisition.StationNameColumn = 1;
  HeaderScan(p, 40);
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo3);
  std::map<uint16_t, uint8_t> expected;
  for (const broadcast::DemoPage& page : plan.pages) {
    if (page.top_table || !page.on_air) continue;
    const bool carousel = page.subpage_count() > 1 || page.SubcodeOf(0) != 0;
    expected[static_cast<uint16_t>(page.number)] = carousel ? 10 : 8;
  }
  std::vector<std::string> wrong;
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    auto it = expected.find(n);
    const uint8_t want = it == expected.end() ? kKindNotTransmitted : it->second;
    if (p.acquisition.PageTypeTable[PageTableIndex(n)] != want) {
      wrong.push_back(PageText(n) + "=" +
                      std::to_string(p.acquisition.PageTypeTable[PageTableIndex(n)]));
    }
  }
  std::string list;
  for (const std::string& w : wrong) list += w + " ";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong: " << list;
}

// In parallel mode, as real services send: every magazine sends two pages
// back to back (x01 follows x00 directly, a page of rows later), and a page
// of each magazine after the other. The page that always follows another
// of its magazine is found as well as the one it follows.
TEST_F(HeaderScanTest, PagesThatAlwaysFollowAnotherOfTheirMagazineAreFound) {
  Program& p = rig_.program();
  std::vector<ScriptedPage> cycle;
  for (int m = 1; m <= 8; ++m) {
    cycle.push_back({m, 0x00, 0, Rows("first")});
    cycle.push_back({m, 0x01, 0, Rows("right after")});
  }
  rig_.Tune(cycle, /*serial=*/false);
  HeaderScan(p, 20);
  for (int m = 1; m <= 8; ++m) {
    for (int page : {0x00, 0x01}) {
      const uint16_t n = static_cast<uint16_t>(m << 8 | page);
      EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(n)], kKindSinglePage) << PageText(n);
    }
  }
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x102)], kKindNotTransmitted);
}

// Two magazines on the air; in magazine 5 a short page and a time filler
// follow 515 within one field, so 515's end is overwritten before any look
// at the page memory watching magazine 5. The page memories of the silent
// magazines take headers and hold them: 515 is found too.
TEST_F(HeaderScanTest, APageWhoseEndIsOverwrittenAtOnceIsFound) {
  Program& p = rig_.program();
  rig_.TuneSignal("t42:" MIRALUX_TEST_DATA_DIR "/collection/rowgaps.t42");
  HeaderScan(p, 10);
  for (uint16_t n : {0x100, 0x501, 0x502, 0x503, 0x515, 0x516}) {
    EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(n)], kKindSinglePage) << PageText(n);
  }
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x504)], kKindNotTransmitted);
}

// Afterwards every page memory asks for its own page again, also one that
// takes no part in the background scan, and holds what it captures: none is
// left on a request of the scan, so no TOP page is saved as a user's page.
TEST_F(HeaderScanTest, LeavesEveryPageMemoryOnItsOwnRequest) {
  Program& p = rig_.program();
  SetScanEnabled(p, 0, false);
  StartRequest(p, 0, "100", 1);  // the user's page in a page memory off the scan
  HeaderScan(p, 5);
  const auto& chip = rig_.board().chip();
  rig_.PollUntil([] { return false; }, 3);
  // Memory 0 holds page 100, never a TOP page.
  EXPECT_EQ(chip.memory(0)[25][0] & 0x0F, 0);
  EXPECT_EQ(chip.memory(0)[25][1] & 0x0F, 0);
  EXPECT_EQ(chip.memory(0)[25][8] & 0x07, 1);
}

}  // namespace
}  // namespace miralux
