// Menus and dialogs as a user meets them, in both languages: what the
// register dialog shows and leaves alone, the setup's TOP refresh field,
// the subpage keys as typed characters, typed-ahead page list entries,
// footers, titles and texts that come from the resource files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

void StartOnPage100(ProgramRun& run) {
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
}

void Down(ProgramRun& run, int times) {
  for (int i = 0; i < times; ++i) run.Key("Down", 0.05);
}

// The register dialog over the special menu, then register 2's page request
// test set to page memory `memory`, page 150.
void OpenPageRequestTest(ProgramRun& run, char memory) {
  StartOnPage100(run);
  run.Type("X");
  run.Type("R");
  ASSERT_TRUE(run.Shows("Register 0: modes")) << run.Screen();
  run.Type("2");
  run.Key("Enter");
  run.Type(std::string(1, memory));
  run.Key("Enter");
  Down(run, 1);
  run.Key("Enter");
  run.Type("150");
  run.Key("Enter");
  ASSERT_TRUE(run.Shows("Page                   150")) << run.Screen();
}

// The row of the screen that holds `text`, or -1.
int RowOf(ProgramRun& run, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (run.Row(row).find(text) != std::string::npos) return row;
  return -1;
}

TEST(RegisterDialogShowsTest, ReadAndShowDrawsThePageBesideTheDialog) {
  ProgramRun run;
  // Page memory 5, page 150 captured once, read off: nothing is drawn.
  OpenPageRequestTest(run, '5');
  Down(run, 2);
  run.Key("Enter");  // capture once
  Down(run, 1);
  run.Key("Enter");  // read and show off
  ASSERT_TRUE(run.Shows("Read and show         off")) << run.Screen();
  Down(run, 1);
  run.Key("Enter", 0);
  ASSERT_TRUE(run.WaitForGone("Fetching page 150", 20)) << run.Screen();
  EXPECT_FALSE(run.Shows("Hauptstadt")) << run.Screen();
  // Register 4 shows what page memory 5 holds, at once.
  run.Key("Esc");
  run.Type("4");
  run.Key("Enter");
  run.Type("5");
  run.Key("Enter");
  Down(run, 2);
  run.Key("Enter", 1);
  EXPECT_TRUE(run.Shows("Hauptstadt")) << run.Screen();
  EXPECT_TRUE(run.Shows("Register 0: modes")) << "the dialog is still open";
}

TEST(RegisterDialogShowsTest, RequestTestShowsEachArrivalAtOnce) {
  ProgramRun run;
  OpenPageRequestTest(run, '6');
  EXPECT_FALSE(run.Shows("Hauptstadt"));
  Down(run, 2);
  run.Key("Enter");  // capture once
  Down(run, 2);
  run.Key("Enter", 0);
  ASSERT_TRUE(run.WaitForGone("Fetching page 150", 20)) << run.Screen();
  EXPECT_TRUE(run.Shows("Hauptstadt")) << run.Screen();
  EXPECT_TRUE(run.Shows("Register 2: page request")) << run.Screen();
}

TEST(RegisterDialogShowsTest, TestRequestInAnAcquisitionPageMemoryIsLeftAlone) {
  ProgramRun run;
  StartOnPage100(run);
  // Let the background scan give page memory 0 pages of its own first.
  run.s().Wait(5);
  run.Type("X");
  run.Type("R");
  run.Type("2");
  run.Key("Enter");
  run.Type("0");
  run.Key("Enter");
  Down(run, 1);
  run.Key("Enter");
  run.Type("150");
  run.Key("Enter");
  Down(run, 3);
  run.Key("Enter");  // read off: only the capture counts
  Down(run, 1);
  run.Key("Enter", 0);  // every transmission, until Esc
  ASSERT_TRUE(run.WaitFor("Fetching page 150", 2)) << run.Screen();
  const board::PageMemory& memory0 = run.rig()->board().chip().memory(0);
  for (int second = 0; second < 8; ++second) {
    run.s().Wait(1);
    SCOPED_TRACE("second " + std::to_string(second + 1));
    // The status row marks page memory 0 as not scanning...
    EXPECT_EQ(run.Row(24).substr(19, 3), "---") << run.Screen();
    // ...and it holds page 150 of the test, nothing the scan asked for.
    if (second >= 3) {
      EXPECT_EQ(memory0[25][8] & 0x07, 1);
      EXPECT_EQ(memory0[25][1] & 0x0F, 5);
      EXPECT_EQ(memory0[25][0] & 0x0F, 0);
    }
  }
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Fetching page 150"));
}

// Line 5 of "setup.vtx": the TOP refresh in minutes.
std::string RefreshLine(ProgramRun& run) {
  const std::string text = ReadWholeFile(run.home() / "setup.vtx");
  size_t start = 0;
  for (int line = 1; line < 5; ++line) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

// What stands in a one-line entry window's row between its side frames,
// without the blanks around it.
std::string FieldText(const std::string& row) {
  const std::string side = "\u2551";
  const size_t left = row.find(side);
  const size_t right = row.find(side, left + side.size());
  if (left == std::string::npos || right == std::string::npos) return row;
  std::string inner = row.substr(left + side.size(), right - left - side.size());
  inner.erase(0, inner.find_first_not_of(' '));
  inner.erase(inner.find_last_not_of(' ') + 1);
  return inner;
}

TEST(SetupRefreshTest, OnceADayIsShownAsZeroAndKept) {
  struct Case {
    uint32_t seconds;
    const char* typed;  // nothing: Enter on the field as it stands
    const char* field;
    const char* saved;
  };
  const Case cases[] = {
      {86400, "", "0", "1440"},
      {600, "", "10", "10"},
      {600, "0", "10", "1440"},
      {86400, "25", "0", "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " typed \"" + c.typed + "\"");
    RunOptions o;
    o.setup = [&](Settings& s) { s.BttRefreshSeconds = c.seconds; };
    ProgramRun run(o);
    StartOnPage100(run);
    run.Type("S");
    run.Type("R");
    const int row = RowOf(run, "TOP refresh every");
    ASSERT_GE(row, 0) << run.Screen();
    EXPECT_EQ(FieldText(run.Row(row + 1)), c.field) << run.Screen();
    if (*c.typed) {
      run.Key("Ctrl+Y");
      run.Type(c.typed);
    }
    run.Key("Enter");
    run.Type("S", 1);
    EXPECT_EQ(RefreshLine(run), c.saved);
  }
}

TEST(SubpageKeysTest, TypedGreaterAndLessStepSubpages) {
  ProgramRun run;
  StartOnPage100(run);
  run.TypePage("301");
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "301")); }, 60));
  run.s().Wait(0.5);
  ASSERT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
  // In the main menu.
  run.Type(">");
  EXPECT_TRUE(run.Shows("Die Ratesendung")) << run.Screen();
  run.Type("<");
  EXPECT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
  // In the pages menu, on the stored page.
  run.Type("G", 1);
  ASSERT_TRUE(run.Shows("Pages menu")) << run.Screen();
  run.Type("301", 0.3);
  run.Key("Enter", 1);
  ASSERT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
  run.Type(">");
  EXPECT_TRUE(run.Shows("Die Ratesendung")) << run.Screen();
  run.Type("<");
  EXPECT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
}

TEST(StationPageListTest, EntriesTypedAheadAreAllKept) {
  ProgramRun run;
  StartOnPage100(run);
  run.Type("X");
  run.Type("S");
  run.Type("E");
  ASSERT_TRUE(run.Shows("<ESC>")) << run.Screen();
  // Typed in one go, before the program reads the first key.
  run.s().Type("100");
  run.s().Key("Enter");
  run.s().Type("300");
  run.s().Key("Enter");
  run.Settle(1);
  EXPECT_FALSE(run.Shows("Not a page number")) << run.Screen();
  EXPECT_TRUE(run.Shows("100")) << run.Screen();
  run.Key("Esc");
  const std::string list = ReadWholeFile(run.home() / "MIRA.stb");
  EXPECT_NE(list.find("100"), std::string::npos) << list;
  EXPECT_NE(list.find("300"), std::string::npos) << list;
}

TEST(StationNameTest, NamesThatCannotBeFileNamesAreRefused) {
  const char* refused[] = {"A*B", "AB?C", "AB\\C", "A.BC", "A B C", "AB:C"};
  ProgramRun run;
  StartOnPage100(run);
  run.Type("X");
  run.Type("S");
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    run.Type("N");
    run.Key("Enter");
    run.Key("Ctrl+Y");
    run.Type(name);
    run.Key("Enter");
    EXPECT_TRUE(run.Shows("Invalid file name")) << run.Screen();
    run.Key("Enter");
  }
  // A name of letters, digits and a hyphen is taken.
  run.Type("N");
  run.Key("Enter");
  run.Key("Ctrl+Y");
  run.Type("MIRA-2");
  run.Key("Enter");
  EXPECT_FALSE(run.Shows("Invalid file name"));
  EXPECT_TRUE(run.Shows("MIRA-2")) << run.Screen();
  run.Key("Esc");
  const std::string table = ReadWholeFile(run.home() / "Sender.tab");
  EXPECT_NE(table.find("MIRA-2\r\n"), std::string::npos);
  for (const char* name : refused) EXPECT_EQ(table.find(name), std::string::npos) << name;
}

TEST(WindowTextsTest, StatisticsFooterSaysAnyKey) {
  ProgramRun run;
  StartOnPage100(run);
  run.Type("I", 1);
  const int title = RowOf(run, "Statistics");
  ASSERT_GE(title, 0) << run.Screen();
  const std::string footer = run.Row(title + 11);
  EXPECT_NE(footer.find("Any key = go on"), std::string::npos) << run.Screen();
  run.Key("Enter");
  EXPECT_FALSE(run.Shows("Any key = go on"));
}

TEST(WindowTextsTest, ScanTimeTitleStandsBetweenBlanks) {
  ProgramRun run;
  StartOnPage100(run);
  run.Type("X");
  run.Type("H");
  EXPECT_TRUE(run.Shows("\u2550 Scan time \u2550")) << run.Screen();
  run.Key("Esc");
  // The station menu's header scan time, too.
  run.Type("S");
  run.Type("S");
  EXPECT_TRUE(run.Shows("\u2550 Scan time \u2550")) << run.Screen();
  run.Key("Esc");
}

TEST(WindowTextsTest, PageOverviewShowsItsLastLines) {
  ProgramRun run;
  StartOnPage100(run);
  // Wait for the TOP tables.
  run.s().Wait(15);
  run.Type("X");
  run.Type("O", 1);
  const int title = RowOf(run, "Pages in the lists");
  ASSERT_GE(title, 0) << run.Screen();
  ASSERT_TRUE(run.Shows("Pages with subpages :")) << run.Screen();
  // The list is short enough for the screen: no line is scrolled away.
  EXPECT_FALSE(run.Shows("\u2193")) << run.Screen();
  const int second = RowOf(run, "Pages with subpages :");
  // The pages under the second heading follow it on screen.
  EXPECT_NE(run.Row(second + 1).find(","), std::string::npos) << run.Screen();
  run.Key("Esc");
}

struct LanguageCase {
  const char* language;
  const char* specialKey;
  const char* about;
  const char* aboutLine;
  const char* setupKey;
  const char* memoryListKey;
  const char* markedMemory;
};

const LanguageCase kLanguages[] = {
    {"en", "X", "About Miralux", "Teletext pages on the PC", "S", "B", "Page memory 1 MiraLux"},
    {"de", "O", "Über Miralux", "Videotext auf dem PC", "K", "B", "Seitenspeicher 1 MiraLux"},
};

TEST(WindowTextsTest, AboutBoxAndMemoryListInBothLanguages) {
  for (const LanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.language);
    RunOptions o;
    o.language = c.language;
    ProgramRun run(o);
    ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
    run.s().Wait(1);
    run.Type(c.specialKey);
    run.Type("V");
    ASSERT_TRUE(run.Shows(c.about)) << run.Screen();
    EXPECT_TRUE(run.Shows(c.aboutLine)) << run.Screen();
    EXPECT_FALSE(run.Shows("rebuilt")) << run.Screen();
    run.Key("Enter");
    run.Key("Esc");
    run.Type(c.setupKey);
    run.Type(c.memoryListKey);
    EXPECT_TRUE(run.Shows(c.markedMemory)) << run.Screen();
    run.Key("Esc");
    run.Key("Esc");
  }
}

TEST(PageSelectionStateTest, WithoutDecoderNextPageSaysTheDecoderDoesNotAnswer) {
  RunOptions o;
  o.board = "none";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Decoder does not answer", 10)) << run.Screen();
  run.Key("Enter");
  for (const char* key : {"+", "-"}) {
    SCOPED_TRACE(key);
    run.Type(key, 2);
    EXPECT_FALSE(run.Shows("Page file found")) << run.Screen();
    EXPECT_TRUE(run.Shows("Decoder does not answer")) << run.Screen();
  }
  EXPECT_FALSE(fs::exists(run.home() / "TELE1")) << "nothing was received to save";
}

TEST(PageSelectionStateTest, StatusWindowNeverCallsAPageOnItsWayFound) {
  ProgramRun run;
  StartOnPage100(run);
  run.Type("3");
  run.Type("01");
  run.Key("Enter", 0.05);
  bool sawFetching = false;
  for (int step = 0; step < 400 && !fs::exists(run.PageFile("MIRA", "301")); ++step) {
    if (run.Shows("Fetching page 301")) {
      sawFetching = true;
      EXPECT_FALSE(run.Shows("Page file found")) << run.Screen();
      if (run.Shows("Page status")) {
        EXPECT_TRUE(run.Shows("Page   301")) << run.Screen();
      }
    }
    run.s().Wait(0.1);
  }
  EXPECT_TRUE(sawFetching);
  ASSERT_TRUE(fs::exists(run.PageFile("MIRA", "301")));
  run.s().Wait(1);
  EXPECT_TRUE(run.Shows("Page file found")) << run.Screen();
}

TEST(ExportDialogTest, StaysVisibleInFortyColumnsWhilePagesArrive) {
  ProgramRun run;
  StartOnPage100(run);
  run.Type("C", 1);
  ASSERT_EQ(run.machine().VideoMode(), 1);
  run.Type("E", 1);
  ASSERT_TRUE(run.Shows("Export to file")) << run.Screen();
  // The background collection fetches page 100 again meanwhile.
  for (int second = 0; second < 40; ++second) {
    run.s().Wait(1);
    ASSERT_TRUE(run.Shows("Export to file")) << "after " << second + 1 << " s\n" << run.Screen();
  }
  run.Type("OUT.TXT");
  run.Key("Enter", 1);
  EXPECT_TRUE(fs::exists(run.home() / "OUT.TXT")) << run.Screen();
}

}  // namespace
}  // namespace miralux::e2e
