#include "program/acquisition/acquisition_poll.h"

#include <gtest/gtest.h>

#include <fstream>

#include "program/acquisition/acquisition_test_rig.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"

namespace miralux {
namespace {

using testing::AcquisitionRig;
using testing::ScriptedPage;

std::vector<std::string> Rows(const std::string& text, int count = 3) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(text + " row " + std::to_string(i));
  return rows;
}

// Starts acquisition with no page memory scanning, so a test decides alone
// what is requested.
void StartQuiet(AcquisitionRig& rig) {
  Program& p = rig.program();
  p.files.StationTable[1].name = "TESTTV";
  ASSERT_TRUE(AcquisitionInit(p, true));
  for (int m = 0; m < kAcquisitionMemories; ++m) SetScanEnabled(p, m, false);
  p.acquisition.BttDue = false;
  p.acquisition.BttAutoRefresh = false;
}

std::vector<char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Subcode digit S1 of record i of a page file.
int SubcodeOfRecord(const std::vector<char>& file, int i) {
  return file[i * kPageImageSize + 1002] & 0x0F;
}

TEST(AcquisitionPollTest, SubpagesOneTwoThreeThenOneAgainCompleteAtThree) {
  std::vector<ScriptedPage> cycle;
  for (uint16_t s = 1; s <= 3; ++s) {
    cycle.push_back({1, 0x50, s, Rows("carousel " + std::to_string(s))});
    cycle.push_back({1, 0x01, 0, Rows("filler")});
  }
  AcquisitionRig rig(cycle);
  StartQuiet(rig);
  Program& p = rig.program();
  StartRequest(p, 2, "150", ExpectedSubpages(p, "150"));
  ASSERT_EQ(p.acquisition.records[2].expectedCount, p.acquisition.SubpageCapacity);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 30));
  auto file = ReadFile(rig.home() / "TELE1" / "TESTTV50.vtx");
  ASSERT_EQ(file.size(), 3u * kPageImageSize);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SubcodeOfRecord(file, i), i + 1);
  // An unknown kind already belongs to the multi-page scan and stays.
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x150)], kKindUnknown);
  EXPECT_TRUE(p.acquisition.MultiList[PageTableIndex(0x150)].taken);
}

TEST(AcquisitionPollTest, PageWithoutSubpageNumberCompletesAtOnceAsSinglePage) {
  AcquisitionRig rig({{1, 0x23, 0, Rows("single")}, {1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  p.acquisition.PageTypeTable[PageTableIndex(0x123)] = 10;  // announced with subpages
  ClassifyPageTypes(p);
  StartRequest(p, 3, "123", ExpectedSubpages(p, "123"));
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[3].idle; }, 10));
  EXPECT_EQ(ReadFile(rig.home() / "TELE1" / "TESTTV23.vtx").size(), 1u * kPageImageSize);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x123)], kKindSinglePage);
  EXPECT_TRUE(p.acquisition.SingleList[PageTableIndex(0x123)].wanted);
  EXPECT_FALSE(p.acquisition.MultiList[PageTableIndex(0x123)].wanted);
}

TEST(AcquisitionPollTest, UnwritablePageFileIsReportedOnceAndAcquisitionGoesOn) {
  AcquisitionRig rig({{1, 0x23, 0, Rows("alpha")}, {1, 0x24, 0, Rows("beta")}});
  StartQuiet(rig);
  Program& p = rig.program();
  // A file where the magazine folder should be: saving cannot succeed.
  std::ofstream(rig.home() / "TELE1") << "in the way";
  p.driver.CurrentPage = "123";
  rig.machine().PushKeyWord(0x1C0D);  // one box at most is answered...
  rig.machine().PushKeyWord(0x1C0D);  // ...this key must stay
  StartRequest(p, 2, "123", 1);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 10));
  StartRequest(p, 3, "124", 1);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[3].idle; }, 10));
  int keys_left = 0;
  while (rig.machine().KeyAvailable()) {
    rig.machine().ReadKeyWord();
    ++keys_left;
  }
  EXPECT_EQ(keys_left, 1);
  // The page stays in memory and is on show.
  EXPECT_EQ(p.driver.SubpageCount, 1);
  EXPECT_EQ(p.driver.PageStatus, 0);
  const PageImage& shown = p.acquisition.SubpageStore[0];
  std::string row1;
  for (int i = 40; i < 50; ++i) row1.push_back(static_cast<char>(shown[i] & 0x7F));
  EXPECT_EQ(row1.substr(0, 5), "alpha");
}

TEST(AcquisitionPollTest, SubpageAboveTheAnnouncedCountMakesTheCountUnknown) {
  AcquisitionRig rig({{1, 0x60, 5, Rows("sub 5")}, {1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  p.acquisition.PageTypeTable[PageTableIndex(0x160)] = 10;
  p.acquisition.SubpageCountTable[PageTableIndex(0x160)] = 4;
  StartRequest(p, 2, "160", ExpectedSubpages(p, "160"));
  ASSERT_EQ(p.acquisition.records[2].expectedCount, 4);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].lastSubpage == 5; }, 10));
  EXPECT_EQ(p.acquisition.records[2].expectedCount, p.acquisition.SubpageCapacity);
  EXPECT_FALSE(p.acquisition.records[2].idle);
}

TEST(AcquisitionPollTest, UserRequestPreemptsBackgroundMultiPageFetchInMemoryZeroOnly) {
  struct Case {
    const char* name;
    uint16_t memory0_count;  // expected subpages of memory 0's request
    bool preempted;
  };
  const Case cases[] = {
      {"multi-page fetch", 24, true},
      {"single-page fetch", 1, false},
  };
  for (const Case& c : cases) {
    AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
    StartQuiet(rig);
    Program& p = rig.program();
    for (int m = 0; m < kAcquisitionMemories; ++m) p.acquisition.records[m].scanEnabled = true;
    // Every page memory busy in the background with pages that never come.
    StartRequest(p, 0, "170", c.memory0_count);
    StartRequest(p, 1, "171", 1);
    StartRequest(p, 2, "172", 5);
    StartRequest(p, 3, "173", 5);
    p.acquisition.MultiList[PageTableIndex(0x170)] = {1, 1};
    p.acquisition.SingleList[PageTableIndex(0x170)] = {0, 0};
    p.acquisition.PendingPage = "101";
    AcquisitionPoll(p);
    const PageMemoryRecord& r0 = p.acquisition.records[0];
    if (c.preempted) {
      EXPECT_EQ(r0.requestedPage, "101") << c.name;
      EXPECT_EQ(p.acquisition.ServingMemory, 0) << c.name;
      EXPECT_EQ(p.acquisition.PendingPage, "---") << c.name;
      EXPECT_EQ(p.driver.CurrentPage, "101") << c.name;
      // The pre-empted page goes back to the scan of this round.
      EXPECT_FALSE(p.acquisition.MultiList[PageTableIndex(0x170)].taken) << c.name;
    } else {
      EXPECT_EQ(r0.requestedPage, "170") << c.name;
      EXPECT_EQ(p.acquisition.PendingPage, "101") << c.name;
      EXPECT_EQ(p.acquisition.ServingMemory, 0xFF) << c.name;
    }
    for (int m = 1; m < kAcquisitionMemories; ++m) {
      EXPECT_EQ(p.acquisition.records[m].requestedPage, PageText(0x170 + m)) << c.name;
    }
  }
}

TEST(AcquisitionPollTest, RequestTimesOutAndMarksThePageNotTransmitted) {
  AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  p.settings.SinglePageTimeLimit = 8;
  p.acquisition.PageTypeTable[PageTableIndex(0x180)] = 2;
  ClassifyPageTypes(p);
  StartRequest(p, 2, "180", 1);
  const uint32_t start = ClockSeconds(p);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 20));
  uint32_t waited = ClockSeconds(p) - start;
  EXPECT_GE(waited, 9u);  // more than the limit
  EXPECT_LE(waited, 10u);
  EXPECT_EQ(p.hardware.PageMemoryReadStatus[2], 3);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x180)], kKindNotTransmitted);
  EXPECT_FALSE(p.acquisition.SingleList[PageTableIndex(0x180)].wanted);
}

TEST(AcquisitionPollTest, RunningRequestRestartsItsIntervalAtMidnight) {
  AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
  rig.machine().clock().SetTimeOfDay(86400 - 5);
  StartQuiet(rig);
  Program& p = rig.program();
  p.settings.SinglePageTimeLimit = 8;
  StartRequest(p, 2, "181", 1);
  // 9 s later the day has turned: the request must not time out at once.
  rig.PollUntil([] { return false; }, 9);
  EXPECT_LT(ClockSeconds(p), 100u);
  EXPECT_FALSE(p.acquisition.records[2].idle);
  EXPECT_EQ(p.hardware.PageMemoryReadStatus[2], 0);
  // It runs its full time limit counted from midnight.
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 20));
  EXPECT_GE(ClockSeconds(p), 9u);
  EXPECT_EQ(p.hardware.PageMemoryReadStatus[2], 3);
}

TEST(AcquisitionPollTest, BackgroundScanVisitsEveryWantedPageOncePerRound) {
  // Three single pages and one carousel are announced; the scan must fetch
  // all of them and save their files.
  std::vector<ScriptedPage> cycle = {
      {1, 0x00, 0, Rows("index")},   {1, 0x10, 0, Rows("news")},    {2, 0x00, 0, Rows("sport")},
      {3, 0x00, 1, Rows("guide 1")}, {3, 0x00, 2, Rows("guide 2")},
  };
  AcquisitionRig rig(cycle);
  StartQuiet(rig);
  Program& p = rig.program();
  AcquisitionState& a = p.acquisition;
  a.PageTypeTable.fill(kKindNotTransmitted);
  for (uint16_t n : {0x100, 0x110, 0x200}) a.PageTypeTable[PageTableIndex(n)] = 8;
  a.PageTypeTable[PageTableIndex(0x300)] = 10;
  a.SubpageCountTable[PageTableIndex(0x300)] = 2;
  ClassifyPageTypes(p);
  for (int m = 0; m < kAcquisitionMemories; ++m) SetScanEnabled(p, m, true);
  auto saved = [&](const char* magazine, const char* name) {
    return std::filesystem::exists(rig.home() / magazine / name);
  };
  ASSERT_TRUE(rig.PollUntil(
      [&] {
        return saved("TELE1", "TESTTV00.vtx") && saved("TELE1", "TESTTV10.vtx") &&
               saved("TELE2", "TESTTV00.vtx") && saved("TELE3", "TESTTV00.vtx");
      },
      30));
  EXPECT_EQ(ReadFile(rig.home() / "TELE3" / "TESTTV00.vtx").size(), 2u * kPageImageSize);
  EXPECT_GE(a.RoundCount[kSingleList], 1);
  EXPECT_GE(a.RoundCount[kMultiList], 1);
  // Nothing that was not announced was requested.
  for (const PageMemoryRecord& r : a.records) {
    uint16_t n = PageValue(r.requestedPage);
    EXPECT_TRUE(r.requestedPage.empty() || n == 0x100 || n == 0x110 || n == 0x200 || n == 0x300)
        << r.requestedPage;
  }
}

TEST(AcquisitionPollTest, StationListOpensToAllPagesOnlyWithListThenAll) {
  struct Case {
    bool list_then_all;
    bool opened;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
    StartQuiet(rig);
    Program& p = rig.program();
    AcquisitionState& a = p.acquisition;
    a.UseStationList = true;
    a.ListThenAll = c.list_then_all;
    a.PageTypeTable.fill(kKindNotTransmitted);
    a.PageTypeTable[PageTableIndex(0x101)] = 8;
    a.PageTypeTable[PageTableIndex(0x102)] = 8;
    ClassifyPageTypes(p);
    a.StationPageList.fill(0);
    a.StationPageList[PageTableIndex(0x101)] = 1;
    a.SingleList[PageTableIndex(0x101)].taken = 1;  // the listed page is done
    a.records[0].scanEnabled = true;
    ScheduleMemory(p, 0);
    EXPECT_EQ(a.StationPageList[PageTableIndex(0x102)] != 0, c.opened);
    // The new round clears the taken marks, so page 101 is fetched again
    // first; 102 only when the list was opened.
    EXPECT_EQ(a.records[0].requestedPage, "101");
  }
}

// Subcodes of the records of a page file, all 13 bits.
std::vector<uint16_t> FileSubcodes(const std::vector<char>& file) {
  std::vector<uint16_t> codes;
  for (size_t at = 0; at + kPageImageSize <= file.size(); at += kPageImageSize) {
    const auto* c = reinterpret_cast<const uint8_t*>(file.data() + at + kImageRow25);
    codes.push_back(static_cast<uint16_t>((c[2] & 0xF) | ((c[3] & 7) << 4) | ((c[4] & 0xF) << 7) |
                                          ((c[5] & 3) << 11)));
  }
  return codes;
}

std::string RowText(const std::vector<char>& file, int record, int row) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += static_cast<char>(file[record * kPageImageSize + row * 40 + i] & 0x7F);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(AcquisitionPollTest, SubpageOneWithACountOfOneIsComplete) {
  AcquisitionRig rig({{1, 0x41, 1, Rows("only")}, {1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  p.acquisition.SubpageCountTable[PageTableIndex(0x141)] = 1;
  p.acquisition.PageTypeTable[PageTableIndex(0x141)] = 10;
  StartRequest(p, 2, "141", ExpectedSubpages(p, "141"));
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 5));
  EXPECT_EQ(FileSubcodes(ReadFile(rig.home() / "TELE1" / "TESTTV41.vtx")),
            std::vector<uint16_t>{1});
}

TEST(AcquisitionPollTest, SubcodesWithGapsAndTimesAreFiledInOrder) {
  std::vector<ScriptedPage> cycle;
  for (uint16_t s : {0x15, 0x01, 0x34, 0x03, 0x1015}) {
    cycle.push_back({1, 0x50, s, Rows("subcode " + std::to_string(s))});
    for (int i = 0; i < 4; ++i) cycle.push_back({1, 0x01, 0, Rows("filler", 20)});
  }
  AcquisitionRig rig(cycle);
  StartQuiet(rig);
  Program& p = rig.program();
  StartRequest(p, 2, "150", ExpectedSubpages(p, "150"));
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 30));
  EXPECT_EQ(FileSubcodes(ReadFile(rig.home() / "TELE1" / "TESTTV50.vtx")),
            (std::vector<uint16_t>{0x01, 0x03, 0x15, 0x34, 0x1015}));
}

// Only a subpage not seen before gives the request more time; when the time
// is up, the subpages that came are the page, not "not transmitted".
TEST(AcquisitionPollTest, ATimeOutAfterSomeSubpagesSavesThem) {
  AcquisitionRig rig({{1, 0x50, 5, Rows("five")}, {1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  p.settings.SubpageTimeLimit = 20;
  StartRequest(p, 2, "150", ExpectedSubpages(p, "150"));
  const uint32_t start = ClockSeconds(p);
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 40));
  const uint32_t took = ClockSeconds(p) - start;
  EXPECT_GE(took, 20u);
  EXPECT_LE(took, 23u) << "the same subpage again gives no more time";
  EXPECT_EQ(FileSubcodes(ReadFile(rig.home() / "TELE1" / "TESTTV50.vtx")),
            std::vector<uint16_t>{5});
  EXPECT_NE(p.acquisition.PageTypeTable[PageTableIndex(0x150)], kKindNotTransmitted);
  EXPECT_EQ(p.hardware.PageMemoryReadStatus[2], 0);
}

// Subpages sent without the erase bit, each with rows of its own: every
// saved subpage holds its own rows only, whole.
TEST(AcquisitionPollTest, SubpagesWithoutTheEraseBitKeepNoRowsOfOthers) {
  std::vector<ScriptedPage> cycle;
  for (uint16_t s = 1; s <= 3; ++s) {
    std::vector<std::string> rows(6);
    rows[0] = "title " + std::to_string(s);
    rows[s + 1] = "row of subpage " + std::to_string(s);
    cycle.push_back({1, 0x60, s, rows, "TESTTV", false});
  }
  AcquisitionRig rig(cycle);
  StartQuiet(rig);
  Program& p = rig.program();
  StartRequest(p, 2, "160", ExpectedSubpages(p, "160"));
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 30));
  const auto file = ReadFile(rig.home() / "TELE1" / "TESTTV60.vtx");
  ASSERT_EQ(FileSubcodes(file), (std::vector<uint16_t>{1, 2, 3}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RowText(file, i, 1), "title " + std::to_string(i + 1));
    for (int row = 2; row <= 6; ++row) {
      EXPECT_EQ(RowText(file, i, row),
                row == i + 3 ? "row of subpage " + std::to_string(i + 1) : "")
          << "subpage " << i + 1 << " row " << row;
    }
  }
}

// Subpages back to back (serial here: every header ends the page before):
// a page memory holding one misses the next, so the missing ones are asked
// for by their subcodes; nothing saved is torn.
TEST(AcquisitionPollTest, SubpagesBackToBackAreAllCollectedWhole) {
  std::vector<ScriptedPage> cycle;
  for (uint16_t s = 1; s <= 4; ++s)
    cycle.push_back({1, 0x70, s, Rows("burst " + std::to_string(s), 20)});
  for (int i = 0; i < 40; ++i) cycle.push_back({2, 0x00 + i % 10, 0, Rows("other", 20)});
  AcquisitionRig rig(cycle);
  StartQuiet(rig);
  Program& p = rig.program();
  StartRequest(p, 2, "170", ExpectedSubpages(p, "170"));
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].idle; }, 120));
  const auto file = ReadFile(rig.home() / "TELE1" / "TESTTV70.vtx");
  ASSERT_EQ(FileSubcodes(file), (std::vector<uint16_t>{1, 2, 3, 4}));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(RowText(file, i, 5), "burst " + std::to_string(i + 1) + " row 5");
}

// A BTT makes requests for pages it says are not transmitted end at once.
TEST(AcquisitionPollTest, TheBttEndsRequestsForPagesItDoesNotList) {
  AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  SetScanEnabled(p, 2, true);
  p.acquisition.records[2].idle = true;
  StartRequest(p, 2, "555", ExpectedSubpages(p, "555"));
  ASSERT_FALSE(p.acquisition.records[2].idle);
  // A BTT that lists no page at all, and no links.
  PageImage& btt = p.acquisition.WorkImages[0];
  btt.fill(0x15);                                                  // Hamming 0
  std::fill(btt.begin() + 840, btt.begin() + 920, uint8_t{0xEA});  // Hamming F
  p.acquisition.records[1].requestedPage = p.acquisition.BttPage;
  p.acquisition.records[1].idle = false;
  p.hardware.PageMemoryReadStatus[1] = 0;
  ProcessTopPage(p, 1);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x555)], kKindNotTransmitted);
  EXPECT_TRUE(p.acquisition.records[2].idle);
}

TEST(AcquisitionPollTest, ABttPageMemoryOutOfRangeStillFetchesTheBtt) {
  AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
  Program& p = rig.program();
  p.files.StationTable[1].name = "TESTTV";
  p.settings.BttPageMemory = 9;
  ASSERT_TRUE(AcquisitionInit(p, true));
  for (int m = 0; m < kAcquisitionMemories; ++m) ScheduleMemory(p, m);
  bool requested = false;
  for (const auto& r : p.acquisition.records) requested = requested || r.requestedPage == "1F0";
  EXPECT_TRUE(requested);
}

// With hexadecimal pages collected, pages 1F3..1FF that do not come are
// pages like others, not missing TOP tables: no header scan question.
TEST(AcquisitionPollTest, HexPagesThatDoNotComeAskNothing) {
  AcquisitionRig rig({{1, 0x01, 0, Rows("filler")}});
  StartQuiet(rig);
  Program& p = rig.program();
  InstallIdleHook(p);
  p.settings.SinglePageTimeLimit = 5;
  p.settings.SubpageTimeLimit = 5;
  p.acquisition.HexPages = true;
  p.acquisition.BttReceived = true;
  SetScanEnabled(p, 2, true);
  StartRequest(p, 2, "1F3", ExpectedSubpages(p, "1F3"));
  rig.machine().PushKeyWord(0x011B);  // Esc: would answer a question
  ASSERT_TRUE(rig.PollUntil([&] { return p.acquisition.records[2].requestedPage != "1F3"; }, 20));
  EXPECT_TRUE(rig.machine().KeyAvailable()) << "no question was asked";
}

}  // namespace
}  // namespace miralux
