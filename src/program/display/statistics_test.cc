#include "program/display/statistics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/display/display_test_support.h"
#include "program/driver/clock_seconds.h"
#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/screen.h"

namespace miralux {
namespace {

constexpr int kX = 44, kY = 7;

class StatisticsTest : public testing::ScreenProgramTest {
 protected:
  StatisticsTest() {
    auto& menu = p_->ui.MenuTexts;
    // The main menu's title must not stand where the footer says how to
    // close the window.
    menu[1] = "Main menu";
    p_->ui.MessageTexts[1] = "any key";
    menu[250] = "Statistics";
    for (int i = 251; i <= 259; ++i) menu[i] = "label " + std::to_string(i);
    menu[260] = "capacity";
    p_->acquisition.StationPageList.fill(1);
    p_->acquisition.SubpageCapacity = 24;
  }

  AcquisitionState& a() { return p_->acquisition; }

  static int Index(const char* page) { return PageTableIndex(PageValue(page)); }

  // The value field of window row `row` (columns 31..33 inside the window).
  std::string Value(int row) { return Text(kX + 31, kY + row, 3); }
  std::string Text(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += char(ScreenCharAt(p(), x + i, y));
    return s;
  }

  // Runs ShowStatistics; `on_pass` runs inside every acquisition pass and
  // returns true to press a key (once).
  void Run(std::function<bool(int pass)> on_pass) {
    passes_ = 0;
    bool pressed = false;
    p().ui.IdleHook = [this, on_pass, pressed]() mutable {
      ++passes_;
      if (!pressed && on_pass(passes_)) {
        PushKey(p(), 'x', 0x2D);
        pressed = true;
      }
    };
    ShowStatistics(p(), kX, kY);
  }

  int passes_ = 0;
};

TEST_F(StatisticsTest, FiguresWithAndWithoutComparison) {
  // Single pages: 5 wanted, 2 taken, 2 unchanged; one more is off the
  // station's list. Multi pages: 3 wanted (one page is wanted in both lists
  // and counts as single), 1 taken, 1 unchanged.
  for (const char* page : {"100", "101", "102", "103", "104", "105"})
    a().SingleList[Index(page)].wanted = 1;
  a().StationPageList[Index("105")] = 0;
  a().SingleList[Index("100")].taken = 1;
  a().SingleList[Index("103")].taken = 1;
  a().UnchangedTable[Index("101")] = 1;
  a().UnchangedTable[Index("102")] = 1;
  a().UnchangedTable[Index("105")] = 1;
  for (const char* page : {"200", "201", "202", "100"}) a().MultiList[Index(page)].wanted = 1;
  a().MultiList[Index("202")].taken = 1;
  a().MultiList[Index("100")].taken = 1;
  a().UnchangedTable[Index("200")] = 1;
  a().RoundCount = {4, 17};

  struct Case {
    bool compare;
    const char* row3;
    const char* row7;
  };
  for (const Case& c : {Case{false, "---", "---"}, Case{true, "  2", "  1"}}) {
    SCOPED_TRACE(c.compare);
    p().settings.CompareWithSaved = c.compare;
    std::vector<std::string> rows;
    Run([&](int) {
      for (int row = 1; row <= 10; ++row) rows.push_back(Value(row));
      return true;
    });
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "  5");
    EXPECT_EQ(rows[1], "  2");
    EXPECT_EQ(rows[2], c.row3);
    EXPECT_EQ(rows[3], "  4");
    EXPECT_EQ(rows[4], "  3");
    EXPECT_EQ(rows[5], "  1");
    EXPECT_EQ(rows[6], c.row7);
    EXPECT_EQ(rows[7], " 17");
    EXPECT_EQ(rows[8], "   ");  // no queue row outside queue mode
  }
}

TEST_F(StatisticsTest, WindowLayoutAndQueueRow) {
  p().settings.QueueMode = true;
  a().QueuedPages = {"300", "301"};
  std::vector<std::string> rows;
  uint8_t inside_attr = 0;
  Run([&](int) {
    for (int row = 0; row <= 11; ++row) rows.push_back(Text(kX, kY + row, 36));
    inside_attr = ScreenAttrAt(p(), kX + 5, kY + 5);
    return true;
  });
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_NE(rows[0].find("Statistics"), std::string::npos);
  EXPECT_NE(rows[11].find(" any key "), std::string::npos);
  EXPECT_EQ(rows[11].find("Main menu"), std::string::npos);
  EXPECT_EQ(rows[1].substr(2, 9), "label 251");
  EXPECT_EQ(rows[8].substr(2, 9), "label 258");
  EXPECT_EQ(rows[9].substr(2, 9), "label 259");
  EXPECT_EQ(rows[9].substr(31, 3), "  2");
  EXPECT_EQ(rows[10].substr(2, 12), "capacity  24");
  EXPECT_EQ(inside_attr, 0x5F);  // white on magenta
}

TEST_F(StatisticsTest, FiguresRefreshEveryFewSecondsUntilAKey) {
  std::vector<std::string> seen;
  uint32_t start = ClockSeconds(p());
  uint32_t refreshed_at = 0;
  Run([&](int pass) {
    const std::string now = Value(1);
    if (seen.empty() || seen.back() != now) {
      seen.push_back(now);
      if (seen.size() == 2) refreshed_at = ClockSeconds(p());
    }
    // Change the lists once, at the start; the window must catch up.
    if (pass == 1) a().SingleList[Index("150")].wanted = 1;
    // Give up well after the refresh was due (a pass costs about 1 ms).
    return seen.size() == 2 || pass > 20000;
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "  0");
  EXPECT_EQ(seen[1], "  1");
  EXPECT_GE(refreshed_at - start, 3u);
  EXPECT_LE(refreshed_at - start, 4u);
}

TEST_F(StatisticsTest, KeyClosesWithinOnePassAndIsDiscarded) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) PutCell(p(), x, y, '.', 0x70);
  std::vector<uint8_t> before(4000);
  for (size_t i = 0; i < before.size(); ++i) before[i] = machine_->Peek(0xB800, uint16_t(i));
  Run([](int pass) { return pass == 5; });
  // The key ends the wait at once; at most the discarding of the key runs
  // one more pass.
  EXPECT_GE(passes_, 5);
  EXPECT_LE(passes_, 6);
  EXPECT_FALSE(KeyAvailable(p()));
  for (size_t i = 0; i < before.size(); ++i)
    ASSERT_EQ(machine_->Peek(0xB800, uint16_t(i)), before[i]) << i;
}

}  // namespace
}  // namespace miralux
