#include "program/acquisition/station_watch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "program/acquisition/acquisition_test_rig.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"

namespace miralux {
namespace {

using testing::AcquisitionRig;
using testing::ScriptedPage;

constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyEnter = 0x1C0D;

// Calls back at a machine time: lets a test press a key while the program
// waits inside a question or the alarm.
class TimedKeys : public pc::Host {
 public:
  void At(double seconds, uint16_t key) { keys_.push_back({seconds, key}); }
  void Service(pc::Machine& machine) override {
    while (!keys_.empty() && machine.NowMicros() / 1e6 >= keys_.front().first) {
      machine.PushKeyWord(keys_.front().second);
      keys_.erase(keys_.begin());
    }
  }

 private:
  std::vector<std::pair<double, uint16_t>> keys_;
};

class StationWatchTest : public ::testing::Test {
 protected:
  StationWatchTest() : rig_({{1, 0x01, 0, {"filler"}}}) {}

  void SetUp() override {
    Program& p = rig_.program();
    p.files.StationTable[1].name = "TESTTV";
    p.files.StationTable[2].name = "ZDFX";
    p.files.StationTable[2].HexPages = true;
    p.files.StationTable[2].HeaderScanSeconds = 77;
    ASSERT_TRUE(AcquisitionInit(p, true));
    InstallIdleHook(p);
  }

  // Work image 0 as if a page with `text` in its header had just been read.
  void Arrive(const std::string& text) {
    PageImage& image = rig_.program().acquisition.WorkImages[0];
    image.fill(' ');
    std::memcpy(image.data() + 8, text.data(), std::min<size_t>(text.size(), 32));
  }

  AcquisitionRig rig_;
};

TEST_F(StationWatchTest, FirstKnownHeaderIdentifiesTheStation) {
  Program& p = rig_.program();
  Arrive("P100  ZDFX  Mo 01.01.");
  EXPECT_TRUE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.CurrentStation, "ZDFX");
  EXPECT_EQ(p.acquisition.StationNameColumn, 7);
  EXPECT_TRUE(p.acquisition.HexPages);
  EXPECT_EQ(p.acquisition.HeaderScanSeconds, 77);
  // Header bytes with the parity bit set still match.
  Arrive("P100  ZDFX");
  p.acquisition.WorkImages[0][14] |= 0x80;
  EXPECT_TRUE(CheckStation(p, 0));
}

TEST_F(StationWatchTest, UnknownHeaderNamesTheStationAfterItsFirstWord) {
  Program& p = rig_.program();
  Arrive("P100  NOBODY");
  EXPECT_TRUE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.CurrentStation, "NOBODY");
  EXPECT_TRUE(p.acquisition.StationFromHeader);
  EXPECT_EQ(p.acquisition.StationNameColumn, 7);
  EXPECT_EQ(p.acquisition.StationPageList[PageTableIndex(0x555)], 1);
}

TEST_F(StationWatchTest, HeaderWithoutAWordFilesUnderTheEmptyName) {
  Program& p = rig_.program();
  Arrive("P100  123 12.05. 4711");
  EXPECT_TRUE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.CurrentStation, "");
}

TEST(ProposedStationName, TakesTheFirstWordThatIsAName) {
  const struct {
    const char* header;
    const char* name;
  } cases[] = {
      {"640 TELEVIDEO Do 16 Gen 11:29:28", "TELEVI"},
      {"1F0 TELEVIDEO Do 16 Gen 11:29:28", "TELEVI"},
      {"NORTHTXT 100 Mon 12 Jan 21:27/11", "NORTHT"},
      {"P100 ARTE-TNT Mi 16.12. 12:34:56", "ARTE-T"},
      {"Mon 12 Jan 100 SKY 21:27/11", "SKY"},
      {"p.100 RAI.1 12:00:00", "RAI1"},
      {"100 Mo 12.05. 12:34:56", ""},
      {"TV 100", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProposedStationName(c.header), c.name) << c.header;
}

TEST_F(StationWatchTest, TheStationsNameAtAnotherColumnOnlyMovesTheColumn) {
  Program& p = rig_.program();
  Arrive("P100  TESTTV");
  ASSERT_TRUE(CheckStation(p, 0));
  p.acquisition.records[2].idle = false;
  p.acquisition.records[2].requestedPage = "123";
  Arrive("P100      TESTTV");
  EXPECT_TRUE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.CurrentStation, "TESTTV");
  EXPECT_EQ(p.acquisition.StationNameColumn, 11);
  EXPECT_FALSE(p.acquisition.records[2].idle) << "no reset";
  Arrive("P100  TESTTV");
  EXPECT_TRUE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.StationNameColumn, 7);
}

TEST_F(StationWatchTest, OneUnknownServiceToAnotherSwitchesAfterFourPages) {
  Program& p = rig_.program();
  Arrive("P100  NORTHTXT");
  ASSERT_TRUE(CheckStation(p, 0));
  ASSERT_EQ(p.acquisition.CurrentStation, "NORTHT");
  Arrive("P100  SUDTEXT");
  for (int arrival = 1; arrival <= 3; ++arrival) {
    EXPECT_FALSE(CheckStation(p, 0)) << arrival;
    EXPECT_EQ(p.acquisition.CurrentStation, "NORTHT");
  }
  EXPECT_FALSE(CheckStation(p, 0));
  EXPECT_EQ(p.acquisition.CurrentStation, "SUDTEX");
  EXPECT_FALSE(rig_.machine().KeyAvailable());
  EXPECT_TRUE(CheckStation(p, 0));
}

TEST_F(StationWatchTest, OneLetterStationNameIsNeverIdentified) {
  Program& p = rig_.program();
  p.files.StationTable[1].name = "P";
  Arrive("P100  TESTTV");
  int k = 0;
  EXPECT_FALSE(IdentifyStation(p, k));
}

TEST_F(StationWatchTest, KnownOtherStationSwitchesAndResetsWithoutAsking) {
  Program& p = rig_.program();
  Arrive("P100  TESTTV");
  ASSERT_TRUE(CheckStation(p, 0));
  AcquisitionState& a = p.acquisition;
  a.PageTypeTable[PageTableIndex(0x123)] = 8;
  a.MptPage = "1F1";
  a.records[2].idle = false;
  a.records[2].requestedPage = "123";
  p.driver.CurrentPage = "345";
  Arrive("P100  ZDFX");
  EXPECT_FALSE(CheckStation(p, 0));  // the page of the other station is dropped
  EXPECT_EQ(a.CurrentStation, "ZDFX");
  EXPECT_TRUE(a.HexPages);
  EXPECT_EQ(a.PageTypeTable[PageTableIndex(0x123)], kKindUnknown);
  EXPECT_EQ(a.MptPage, "   ");
  EXPECT_TRUE(a.records[2].idle);
  EXPECT_TRUE(a.records[2].scanEnabled);
  EXPECT_EQ(p.driver.CurrentPage, "100");
  EXPECT_FALSE(rig_.machine().KeyAvailable());
  // From now on pages of the new station are taken.
  EXPECT_TRUE(CheckStation(p, 0));
}

TEST_F(StationWatchTest, FourthArrivalOfTheSameForeignHeaderAsksOnce) {
  Program& p = rig_.program();
  Arrive("P100  TESTTV");
  ASSERT_TRUE(CheckStation(p, 1));
  // Answer "no": the question defaults to yes.
  rig_.machine().PushKeyWord(kKeyUp);
  rig_.machine().PushKeyWord(kKeyEnter);
  Arrive("P100  STRANGER");
  for (int arrival = 1; arrival <= 3; ++arrival) {
    EXPECT_FALSE(CheckStation(p, 1)) << arrival;
    EXPECT_TRUE(rig_.machine().KeyAvailable()) << "asked at arrival " << arrival;
  }
  EXPECT_FALSE(CheckStation(p, 1));
  EXPECT_FALSE(rig_.machine().KeyAvailable()) << "not asked at the fourth arrival";
  EXPECT_EQ(p.acquisition.CurrentStation, "TESTTV");
  EXPECT_EQ(p.acquisition.PollStart, 2);
  EXPECT_FALSE(p.acquisition.StationQuestionOpen);
  // A different foreign text starts counting anew.
  Arrive("P100  ELSEWHERE");
  EXPECT_FALSE(CheckStation(p, 1));
  EXPECT_EQ(p.acquisition.UnknownHeaderCount, 0);
}

TEST_F(StationWatchTest, AgreeingToTheStationQuestionTakesTheNameOffered) {
  Program& p = rig_.program();
  Arrive("P100  TESTTV");
  ASSERT_TRUE(CheckStation(p, 0));
  // Yes to the new station, then no to deleting the nameless files.
  for (uint16_t key : {kKeyEnter, kKeyUp, kKeyEnter}) rig_.machine().PushKeyWord(key);
  Arrive("P100  STRANGER");
  for (int arrival = 1; arrival <= 4; ++arrival) CheckStation(p, 0);
  EXPECT_FALSE(rig_.machine().KeyAvailable());
  EXPECT_EQ(p.acquisition.CurrentStation, "STRANG");
  EXPECT_EQ(p.acquisition.StationNameLength, 6);
  EXPECT_TRUE(CheckStation(p, 0));
}

TEST_F(StationWatchTest, ComparisonCountsRepeatsOfAnUnchangedPage) {
  Program& p = rig_.program();
  AcquisitionState& a = p.acquisition;
  a.CurrentStation = "TESTTV";
  auto fill = [&](int slot, char c) {
    PageImage& image = a.MemoryStore[1][slot];
    image.fill(static_cast<uint8_t>(c));
    image[0] = ' ';
  };
  fill(0, 'a');
  fill(1, 'b');
  PageFileSave(p, 1, "234", 2);
  const int n = PageTableIndex(0x234);
  // No saved page yet for 235: nothing is compared.
  a.UnchangedTable[PageTableIndex(0x235)] = 1;
  CompareWithSavedPage(p, 1, "235");
  EXPECT_EQ(a.UnchangedTable[PageTableIndex(0x235)], 1);

  CompareWithSavedPage(p, 1, "234");
  EXPECT_EQ(a.UnchangedTable[n], 1);
  EXPECT_EQ(a.MemoryStore[1][0][0], '1');
  EXPECT_EQ(a.MemoryStore[1][1][0], '1');
  PageFileSave(p, 1, "234", 2);
  CompareWithSavedPage(p, 1, "234");
  EXPECT_EQ(a.MemoryStore[1][0][0], '2');

  // A change in row 23 of the second subpage.
  a.MemoryStore[1][1][959] = 'x';
  CompareWithSavedPage(p, 1, "234");
  EXPECT_EQ(a.UnchangedTable[n], 0);
  EXPECT_EQ(a.MemoryStore[1][0][0], '3');
  EXPECT_EQ(a.MemoryStore[1][1][0], '2');
  // Row 0 and row 24 do not count.
  a.MemoryStore[1][1][959] = 'b';
  a.MemoryStore[1][1][20] = 'z';
  a.MemoryStore[1][1][970] = 'z';
  CompareWithSavedPage(p, 1, "234");
  EXPECT_EQ(a.UnchangedTable[n], 1);
}

TEST_F(StationWatchTest, RepeatCounterStartsAtOneUnlessItHoldsADigitOrAbove) {
  Program& p = rig_.program();
  AcquisitionState& a = p.acquisition;
  struct Case {
    uint8_t before;
    uint8_t after;
  };
  const Case cases[] = {{' ', '1'}, {0, '1'},   {'0', '1'}, {'9', ':'},
                        {126, 127}, {127, 128}, {128, '1'}, {200, '1'}};
  for (const Case& c : cases) {
    a.MemoryStore[0][0].fill('q');
    a.MemoryStore[0][0][0] = ' ';
    PageFileSave(p, 0, "345", 1);
    a.MemoryStore[0][0][0] = c.before;
    CompareWithSavedPage(p, 0, "345");
    EXPECT_EQ(a.MemoryStore[0][0][0], c.after) << int(c.before);
  }
}

TEST_F(StationWatchTest, StillClockRaisesTheAlarmOnceAndAKeyClosesIt) {
  Program& p = rig_.program();
  p.settings.SignalAlarmSeconds = 5;
  p.settings.AlarmEnabled = true;
  TimedKeys keys;
  rig_.machine().SetHost(&keys);
  // Let the clock run, then lose the signal.
  rig_.PollUntil([&] { return !p.acquisition.LastClockText.empty(); }, 5);
  ASSERT_FALSE(p.acquisition.LastClockText.empty());
  double lost = rig_.machine().NowMicros() / 1e6;
  rig_.board().transmitter().Silence(rig_.machine().NowMicros());
  keys.At(lost + 12, kKeyEnter);
  rig_.PollUntil([&] { return !rig_.machine().tones().empty(); }, 10);
  ASSERT_EQ(rig_.machine().tones().size(), 1u);
  EXPECT_EQ(rig_.machine().tones()[0], std::make_pair(1000u, 700u));
  // The alarm loop ran until the key at +12 s; no second alarm meanwhile.
  double closed = rig_.machine().NowMicros() / 1e6;
  EXPECT_GE(closed, lost + 12);
  EXPECT_LT(closed, lost + 13);
  EXPECT_EQ(rig_.machine().tones().size(), 1u);
  EXPECT_EQ(p.acquisition.AlarmWindow, 0);
  EXPECT_FALSE(p.acquisition.AlarmActive);
  EXPECT_FALSE(rig_.machine().KeyAvailable());
  // The interval starts again at the key.
  rig_.PollUntil([] { return false; }, 4);
  EXPECT_EQ(rig_.machine().tones().size(), 1u);
  rig_.machine().SetHost(nullptr);
}

TEST_F(StationWatchTest, ZeroAlarmSecondsDisablesTheAlarm) {
  Program& p = rig_.program();
  p.settings.SignalAlarmSeconds = 0;
  rig_.board().transmitter().Silence(rig_.machine().NowMicros());
  AcquisitionReset(p, false);
  EXPECT_FALSE(p.settings.AlarmEnabled);
  rig_.PollUntil([] { return false; }, 10);
  EXPECT_TRUE(rig_.machine().tones().empty());
}

}  // namespace
}  // namespace miralux
