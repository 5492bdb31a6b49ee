// The special menu run headless on the demo service: the header scan and its
// time limits, the overview of the scan lists, the alarm switch, setting the
// PC clock from the broadcast clock and the page memory switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

// `length` characters of the screen from (column, row), 1-based.
std::string ScreenText(ProgramRun& run, int column, int row, int length) {
  std::string text;
  for (int x = column; x < column + length; ++x)
    text += static_cast<char>(run.machine().ScreenChar(x - 1, row - 1));
  return text;
}

// The program on the demo service with its TOP tables in, the special menu
// open.
void OpenSpecialMenu(ProgramRun& run) {
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  run.Type("X");
  ASSERT_TRUE(run.Shows("Special menu")) << run.Screen();
}

// Replaces the contents of the open number field and confirms it.
void Enter(ProgramRun& run, const std::string& value) {
  run.Key("Ctrl+Y");
  run.Type(value);
  run.Key("Enter");
}

TEST(SpecialMenuTest, HeaderScanTakesTwentyToThreeHundredSeconds) {
  ProgramRun run;
  OpenSpecialMenu(run);
  for (const char* refused : {"10", "301", "0"}) {
    SCOPED_TRACE(refused);
    run.Type("H");
    ASSERT_TRUE(run.Shows("20 .. 300 s")) << run.Screen();
    Enter(run, refused);
    EXPECT_TRUE(run.Shows("Invalid input")) << run.Screen();
    EXPECT_FALSE(run.Shows("headers")) << "no scan may run";
    run.Key("Enter");
    EXPECT_FALSE(run.Shows("20 .. 300 s")) << run.Screen();
  }

  // The field starts at 40 each time; 20 runs a scan of 20 s.
  run.Type("H");
  EXPECT_EQ(ScreenText(run, 61, 19, 3), "40 ") << run.Screen();
  run.Key("Ctrl+Y");
  run.Type("20");
  const double start = run.s().Seconds();
  run.s().Key("Enter");
  ASSERT_TRUE(run.WaitFor(" 20 sec", 2)) << run.Screen();
  ASSERT_TRUE(run.WaitForGone(" 20 sec", 30)) << run.Screen();
  const double took = run.s().Seconds() - start;
  run.s().Wait(0.5);
  EXPECT_GE(took, 20.0);
  EXPECT_LT(took, 23.0);
  EXPECT_FALSE(run.Shows("20 .. 300 s"));
  EXPECT_TRUE(run.Shows("Request BTT again")) << run.Screen();

  // 300 s is the longest scan taken (the test ends while it runs).
  run.Type("H");
  Enter(run, "300");
  EXPECT_TRUE(run.WaitFor("300 sec", 2)) << run.Screen();
  EXPECT_FALSE(run.Shows("Invalid input"));
}

// The rows of the overview list between its frame rows, as shown.
std::vector<std::string> OverviewRows(ProgramRun& run, int& top, int& bottom) {
  top = bottom = -1;
  for (int r = 0; r < 25; ++r) {
    const std::string row = run.Row(r);
    if (top < 0 && row.find("Pages in the lists") != std::string::npos) top = r;
    if (top >= 0 && r > top && row.find("Esc = back") != std::string::npos) {
      bottom = r;
      break;
    }
  }
  std::vector<std::string> rows;
  for (int r = top + 1; r > 0 && r < bottom; ++r) {
    std::string row = run.Row(r);
    // Columns 46..78 hold the list window (frame included).
    row = row.size() > 46 ? row.substr(46, 32) : "";
    rows.push_back(row);
  }
  return rows;
}

int CountAfter(const std::string& text, const std::string& label) {
  const size_t at = text.find(label + " : ");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + label.size() + 3));
}

TEST(SpecialMenuTest, OverviewListsTheScanPagesInAWindowAsHighAsItsLines) {
  ProgramRun run;
  OpenSpecialMenu(run);
  // Wait for the TOP tables, then look.
  run.s().Wait(20);
  run.Type("O");
  int top = 0, bottom = 0;
  std::vector<std::string> first = OverviewRows(run, top, bottom);
  ASSERT_GT(top, 0) << run.Screen();
  ASSERT_GT(bottom, top) << run.Screen();
  run.Key("End");
  int top2 = 0, bottom2 = 0;
  std::vector<std::string> last = OverviewRows(run, top2, bottom2);
  EXPECT_EQ(top2, top);
  EXPECT_EQ(bottom2, bottom);

  // Home and End together show every line; the window, frame included, is
  // two rows higher than the list has lines, as far as row 25 allows.
  std::string all;
  for (const std::string& row : first) all += row + "\n";
  const int singles = CountAfter(all, "Single pages");
  for (const std::string& row : last) all += row + "\n";
  const int multis = CountAfter(all, "Pages with subpages");
  ASSERT_GT(singles, 0) << all;
  ASSERT_GT(multis, 0) << all;
  const int lines = (singles + 5) / 6 + (multis + 5) / 6 + 2;
  ASSERT_LE(lines, 38) << "Home and End no longer cover the whole list";
  const int height = std::clamp(lines + 2, 4, 23);
  EXPECT_EQ(bottom - top + 1, height) << run.Screen();

  // Every page of the two lists is there once, six to a line.
  std::set<std::string> pages;
  int entries = 0;
  for (const std::vector<std::string>* rows : {&first, &last}) {
    for (const std::string& row : *rows) {
      if (row.find(" : ") != std::string::npos) continue;
      for (size_t at = row.find(','); at != std::string::npos; at = row.find(',', at + 1)) {
        if (at >= 3) pages.insert(row.substr(at - 3, 3));
      }
    }
  }
  entries = static_cast<int>(pages.size());
  EXPECT_EQ(entries, singles + multis) << all;
  EXPECT_TRUE(pages.count("100")) << all;
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Pages in the lists"));
  EXPECT_TRUE(run.Shows("Request BTT again")) << run.Screen();
}

TEST(SpecialMenuTest, AlarmNeedsAnAlarmTime) {
  struct Case {
    int alarmSeconds;
    const char* answer;
    bool refused;    // the "no alarm time" message shows
    bool alarmRuns;  // a lost signal raises the alarm afterwards
  };
  const Case cases[] = {
      {0, "Y", true, false},
      {5, "N", false, false},
      {5, "Y", false, true},
      // Esc keeps the current state: on, as the setup has an alarm time.
      {5, "Esc", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.alarmSeconds) + c.answer);
    RunOptions o;
    o.setup = [&](Settings& s) { s.SignalAlarmSeconds = static_cast<uint16_t>(c.alarmSeconds); };
    ProgramRun run(o);
    OpenSpecialMenu(run);
    run.Type("A");
    ASSERT_TRUE(run.Shows("No-signal alarm on?")) << run.Screen();
    if (std::string(c.answer) == "Esc")
      run.Key("Esc");
    else
      run.Type(c.answer);
    EXPECT_EQ(run.Shows("Alarm time in setup is 0"), c.refused) << run.Screen();
    if (c.refused) run.Key("Enter");
    run.Key("Esc");
    ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
    run.rig()->Silence();
    EXPECT_EQ(run.WaitFor("No signal received", 15), c.alarmRuns) << run.Screen();
  }
}

// The clock at the end of the page header on screen (row 1).
std::string HeaderClock(ProgramRun& run) {
  std::string clock;
  for (int col = 32; col < 40; ++col) clock += static_cast<char>(run.machine().ScreenChar(col, 0));
  return clock;
}

TEST(SpecialMenuTest, ClockIsSetOnlyOnAStepOfOneSecond) {
  ProgramRun run;
  OpenSpecialMenu(run);
  // Shortly before a minute changes: the step 59 -> 00 is not trusted.
  ASSERT_TRUE(run.machine().SetTimeOfDay(10, 20, 59, 0));
  run.s().Wait(0.2);
  ASSERT_EQ(HeaderClock(run), "10:20:59") << run.Screen();
  run.Type("C");
  ASSERT_TRUE(run.WaitFor("Clock not set", 3)) << run.Screen();
  EXPECT_TRUE(run.Shows("Try again in a second"));
  run.Key("Enter");

  // A second later it works.
  ASSERT_TRUE(run.WaitUntil([&] { return HeaderClock(run) == "10:21:00"; }, 2));
  run.Type("C");
  ASSERT_TRUE(run.WaitFor("Clock set", 3)) << run.Screen();
  EXPECT_FALSE(run.Shows("Clock not set"));
  // Set to the step read, plus ten hundredths.
  const double now = run.machine().TimeOfDaySeconds();
  EXPECT_GE(now, 10 * 3600 + 21 * 60 + 1.10);
  EXPECT_LT(now, 10 * 3600 + 21 * 60 + 3);
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Request BTT again")) << run.Screen();
}

TEST(SpecialMenuTest, PageMemorySwitchShowsInTheStatusRow) {
  ProgramRun run;
  OpenSpecialMenu(run);
  run.s().Wait(3);
  // Page memory 0 scans: a page number stands in its place on the status
  // row (columns 20..22).
  auto status = [&](int m) { return ScreenText(run, 20 + 4 * m, 25, 3); };
  ASSERT_NE(status(0), "---") << run.Row(24);
  run.Type("M");
  ASSERT_TRUE(run.Shows("Page memories")) << run.Screen();
  EXPECT_TRUE(run.Shows("Page memory 0 scans")) << run.Screen();
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Page memory 0 idle")) << run.Screen();
  EXPECT_EQ(status(0), "---") << run.Row(24);
  run.s().Wait(3);
  EXPECT_EQ(status(0), "---") << "an idle page memory gets no work";

  // On again: the next request shows.
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Page memory 0 scans")) << run.Screen();
  EXPECT_TRUE(run.WaitUntil([&] { return status(0) != "---"; }, 5)) << run.Row(24);
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Page memory 0"));
  EXPECT_TRUE(run.Shows("Request BTT again")) << run.Screen();
}

TEST(SpecialMenuTest, BttRequestTopRebuildAndDecoderCommands) {
  RunOptions o;
  o.setup = [](Settings& s) { s.SignalAlarmSeconds = 0; };  // no alarm box below
  ProgramRun run(o);
  OpenSpecialMenu(run);
  auto status = [&](int m) { return ScreenText(run, 20 + 4 * m, 25, 3); };
  // Let the first BTT and its tables come in; the next refresh is far off.
  run.s().Wait(30);
  ASSERT_TRUE(run.WaitUntil([&] { return status(1) != "1F0"; }, 30)) << run.Row(24);
  run.Type("B");
  EXPECT_TRUE(run.WaitUntil([&] { return status(1) == "1F0"; }, 30)) << run.Row(24);

  // Rebuilding the TOP tables forgets what TOP said: with no signal to bring
  // the BTT back, every page without a hex digit counts as one with
  // subpages.
  run.rig()->Silence();
  run.Type("T");
  ASSERT_TRUE(run.Shows("Rebuild TOP tables?")) << run.Screen();
  run.Type("Y");
  run.Type("O");
  EXPECT_TRUE(run.Shows("Single pages : 0")) << run.Screen();
  EXPECT_TRUE(run.Shows("Pages with subpages : 800")) << run.Screen();
  run.Key("Esc");

  run.Type("I");
  EXPECT_TRUE(run.WaitFor("Decoder restarted", 5)) << run.Screen();
  run.Key("Enter");
  run.Type("R");
  EXPECT_TRUE(run.Shows("Register 0: modes")) << run.Screen();
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Register 0: modes")) << run.Screen();
  run.Type("P");
  EXPECT_TRUE(run.Shows("Export to file")) << run.Screen();
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Export to file")) << run.Screen();
  EXPECT_TRUE(run.Shows("Request BTT again"));
}

TEST(SpecialMenuTest, AboutBoxAndHelpCloseOnAKey) {
  ProgramRun run;
  OpenSpecialMenu(run);
  run.Type("V");
  ASSERT_TRUE(run.Shows("About Miralux")) << run.Screen();
  EXPECT_TRUE(run.Shows("Version 0.1.0")) << run.Screen();
  EXPECT_TRUE(run.Shows(" KB")) << run.Screen();
  run.Key("Space");
  EXPECT_FALSE(run.Shows("About Miralux")) << run.Screen();
  run.Key("F1");
  ASSERT_TRUE(run.Shows("Help: special menu")) << run.Screen();
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Help: special menu"));
  run.Key("Esc");
  EXPECT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  EXPECT_FALSE(run.Shows("Request BTT again"));
}

}  // namespace
}  // namespace miralux::e2e
