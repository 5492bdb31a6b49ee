// The station menu run headless on the demo service (station MIRA): names,
// the four settings and the header scan time, the page list editor, and the
// station table written on leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  return lines;
}

// The five setting lines of a station in "Sender.tab"; empty when the
// station is not there.
std::vector<std::string> SavedStation(ProgramRun& run, const std::string& name) {
  const std::vector<std::string> lines = Lines(ReadWholeFile(run.home() / "Sender.tab"));
  for (size_t i = 0; i + 5 < lines.size(); i += 6) {
    if (lines[i] == name) return {lines.begin() + i + 1, lines.begin() + i + 6};
  }
  return {};
}

// The station menu over the special menu, with MIRA identified.
void OpenStationMenu(ProgramRun& run) {
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  run.Type("X");
  run.Type("S");
  ASSERT_TRUE(run.Shows("Stations")) << run.Screen();
}

// Leaves the station menu and the special menu.
void LeaveMenus(ProgramRun& run) {
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Edit page list")) << run.Screen();
  run.Key("Esc");
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
}

// Chooses station line `line` of the station list and opens its name.
void ChooseStation(ProgramRun& run, int line) {
  run.Type("N");
  run.Key("Home");
  for (int i = 1; i < line; ++i) run.Key("Down");
  run.Key("Enter");
}

TEST(StationMenuTest, NamesNeedThreeCharactersAndAnEmptyNameFreesTheEntry) {
  ProgramRun run;
  OpenStationMenu(run);
  // The menu starts on the station received.
  run.Type("N");
  run.Key("Enter");
  ASSERT_TRUE(run.Shows("MIRA")) << run.Screen();
  run.Key("Ctrl+Y");
  run.Type("ZD");
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Name needs 3 to 6 characters")) << run.Screen();
  run.Key("Enter");

  // KANAL7 on line 2 loses its name; ARD on line 3 becomes ARD2.
  ChooseStation(run, 2);
  run.Key("Ctrl+Y");
  run.Key("Enter");
  EXPECT_FALSE(run.Shows("Name needs")) << run.Screen();
  ChooseStation(run, 3);
  run.Key("End");
  run.Type("2");
  run.Key("Enter");
  // The notice box names the station chosen last.
  EXPECT_TRUE(run.Shows("ARD2")) << run.Screen();

  // Nothing is written before leaving.
  EXPECT_FALSE(SavedStation(run, "KANAL7").empty());
  LeaveMenus(run);
  EXPECT_FALSE(SavedStation(run, "MIRA").empty());
  EXPECT_TRUE(SavedStation(run, "ZD").empty());
  EXPECT_TRUE(SavedStation(run, "KANAL7").empty());
  EXPECT_TRUE(SavedStation(run, "ARD").empty());
  EXPECT_FALSE(SavedStation(run, "ARD2").empty());
  // The table is compacted: the second station is now ARD2.
  const std::vector<std::string> lines = Lines(ReadWholeFile(run.home() / "Sender.tab"));
  ASSERT_GT(lines.size(), 6u);
  EXPECT_EQ(lines[6], "ARD2");
}

TEST(StationMenuTest, HeaderScanSecondsGoBackTo40WhenTheScanIsSwitchedOff) {
  ProgramRun run;
  OpenStationMenu(run);
  ChooseStation(run, 3);  // ARD, not the station received
  run.Key("Enter");       // keeps the name
  EXPECT_TRUE(run.Shows("Header scan: off")) << run.Screen();

  // On: the time is asked; 130 is refused and 40 stays.
  run.Type("S");
  ASSERT_TRUE(run.Shows("20 .. 120 s")) << run.Screen();
  run.Key("Ctrl+Y");
  run.Type("130");
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Invalid input")) << run.Screen();
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Header scan: on")) << run.Screen();
  // Off and on again with 60 s.
  run.Type("S");
  EXPECT_FALSE(run.Shows("20 .. 120 s")) << "switching off asks nothing";
  run.Type("S");
  run.Key("Ctrl+Y");
  run.Type("60");
  run.Key("Enter");
  LeaveMenus(run);
  EXPECT_EQ(SavedStation(run, "ARD"), (std::vector<std::string>{"J", "N", "N", "J", "60"}));

  // Switching it off forgets the 60 s.
  run.Type("X");
  run.Type("S");
  ChooseStation(run, 3);
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Header scan: on")) << run.Screen();
  run.Type("S");
  LeaveMenus(run);
  EXPECT_EQ(SavedStation(run, "ARD"), (std::vector<std::string>{"J", "N", "N", "N", "40"}));
}

// The pages of the special menu's overview (first screenful), and how many
// of them carry the "*" of the station page list.
struct Overview {
  int pages = 0;
  int marked = 0;
  bool page100Marked = false;
};

Overview LookAtOverview(ProgramRun& run) {
  run.Type("X");
  run.Type("O");
  Overview o;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int col = 46; col < 78; ++col)
      text += static_cast<char>(run.machine().ScreenChar(col, row));
    if (text.find(" : ") != std::string::npos) continue;
    for (size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1)) {
      if (at < 4) continue;
      const std::string page = text.substr(at - 3, 3);
      if (page < "100" || page > "8FF") continue;
      ++o.pages;
      if (text[at - 4] == '*') ++o.marked;
      if (page == "100") o.page100Marked = text[at - 4] == '*';
    }
  }
  run.Key("Esc");
  run.Key("Esc");
  return o;
}

TEST(StationMenuTest, PageListEditorWritesSortedPagesAndTheReceivedStationUsesThemAtOnce) {
  ProgramRun run;
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  // Without a page list every page of the scan lists is allowed.
  run.s().Wait(15);
  const Overview before = LookAtOverview(run);
  ASSERT_GT(before.pages, 1);
  EXPECT_EQ(before.marked, before.pages);
  OpenStationMenu(run);
  run.Type("E");
  ASSERT_TRUE(run.Shows("<ESC>")) << run.Screen();
  // A magazine digit typed on the list starts the entry with it.
  run.Type("1");
  ASSERT_TRUE(run.Shows("Page")) << run.Screen();
  run.Type("23");
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("  123")) << run.Screen();
  // The highlight moved on: Enter edits the second line.
  run.Key("Enter");
  run.Type("100");
  run.Key("Enter");
  // A short entry is no page number, and neither is 900.
  for (const char* wrong : {"12", "900"}) {
    run.Key("Enter");
    run.Type(wrong);
    run.Key("Enter");
    EXPECT_TRUE(run.Shows("Not a page number")) << wrong << "\n" << run.Screen();
    run.Key("Enter");
  }
  run.Key("Esc");
  EXPECT_EQ(ReadWholeFile(run.home() / "MIRA.stb"), "100\r\n123\r\n\r\n");

  // Using the list for the station received counts as soon as the menu is
  // left: before, every page was allowed; after, only 100 (123 is not sent).
  run.Type("L");
  EXPECT_TRUE(run.Shows("Use page list: on")) << run.Screen();
  // Only the list, not all pages once the listed ones are in.
  run.Type("A");
  EXPECT_TRUE(run.Shows("List, then all: off")) << run.Screen();
  run.Key("Esc");
  run.Key("Esc");
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  EXPECT_EQ(SavedStation(run, "MIRA"), (std::vector<std::string>{"N", "J", "N", "N", "40"}));
  const Overview after = LookAtOverview(run);
  EXPECT_EQ(after.pages, before.pages);
  EXPECT_EQ(after.marked, 1);
  EXPECT_TRUE(after.page100Marked);
}

}  // namespace
}  // namespace miralux::e2e
