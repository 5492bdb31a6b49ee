// The pages menu: browsing the stored page files of any station, with the
// decoder silent (no board), so that only the files written here exist.
#include <gtest/gtest.h>

#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

using Rows = std::vector<std::string>;

// One stored subpage: display rows 1.. as given, blanks elsewhere, no
// control bytes.
std::string Subpage(const Rows& rows) {
  std::string image(1010, ' ');
  for (size_t i = 0; i < rows.size(); ++i) image.replace((i + 1) * 40, rows[i].size(), rows[i]);
  image.replace(1000, 10, 10, '\0');
  return image;
}

class PagesMenuTest : public ::testing::Test {
 protected:
  PagesMenuTest() {
    RunOptions o;
    o.board = "none";
    o.printer = "spool.prn";
    run_ = std::make_unique<ProgramRun>(o);
  }

  ProgramRun& run() { return *run_; }

  void WritePage(const std::string& station, const std::string& page,
                 const std::vector<Rows>& subpages) {
    const fs::path file = run().PageFile(station, page);
    fs::create_directories(file.parent_path());
    std::string bytes;
    for (const Rows& rows : subpages) bytes += Subpage(rows);
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void WriteHomeFile(const std::string& name, const std::string& text) {
    std::ofstream(run().home() / name, std::ios::binary) << text;
  }
  void WriteStations(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n";
    WriteHomeFile("Sender.tab", text + "\r\n");
  }

  // Starts the program on the files written so far and opens the pages
  // menu; no station is received, so it browses the files of none.
  void OpenPagesMenu() {
    StartProgram();
    run().Type("G");
    ASSERT_TRUE(run().WaitFor("Pages menu", 5)) << run().Screen();
  }

  void StartProgram() {
    run().Restart();
    ASSERT_TRUE(run().WaitFor("Decoder does not answer", 10)) << run().Screen();
    run().Key("Enter");
    ASSERT_TRUE(run().WaitFor("Main menu", 5)) << run().Screen();
  }

  // Whether `word` is on the screen and can be seen.
  bool Visible(const std::string& word) { return run().WordVisible(word).value_or(false); }

  // The information window below the menu (80 columns).
  std::string Info() {
    std::string text;
    for (int row = 18; row < 24; ++row) text += run().Row(row) + "\n";
    return text;
  }
  bool InfoShows(const std::string& text) { return Info().find(text) != std::string::npos; }
  // Runs until the information window shows `text`.
  bool WaitForInfo(const std::string& text, double seconds = 60) {
    return run().WaitUntil([&] { return InfoShows(text); }, seconds);
  }

  // Every cell of the page area blank on black.
  bool PageAreaEmpty() {
    pc::Machine& m = run().machine();
    for (int row = 0; row < 24; ++row) {
      for (int col = 0; col < 40; ++col) {
        if (m.ScreenChar(col, row) != ' ' || (m.ScreenAttr(col, row) & 0x70) != 0) return false;
      }
    }
    return true;
  }

  // Station chooser: the line of `name`, counted from the top.
  void ChooseStation(int line) {
    run().Type("S");
    ASSERT_TRUE(run().Shows("<ESC>")) << run().Screen();
    run().Key("Home");
    for (int i = 1; i < line; ++i) run().Key("Down");
    run().Key("Enter");
  }

  void TypePageNumber(const std::string& page) {
    run().Type(page.substr(0, 1));
    run().Type(page.substr(1));
    run().Key("Enter");
  }

 private:
  std::unique_ptr<ProgramRun> run_;
};

TEST_F(PagesMenuTest, WithoutPageFilesNextStoredPageEndsAt100OnAnEmptyPage) {
  OpenPagesMenu();
  EXPECT_TRUE(InfoShows("No page file")) << Info();
  EXPECT_TRUE(InfoShows("Page : 100")) << Info();
  // 8FE is taken even without a file; from there the search wraps.
  TypePageNumber("8FE");
  ASSERT_TRUE(WaitForInfo("Page : 8FE", 5)) << run().Screen();
  run().Type("+");
  ASSERT_TRUE(WaitForInfo("Page : 100")) << run().Screen();
  EXPECT_TRUE(InfoShows("No page file")) << Info();
  EXPECT_TRUE(InfoShows("Subpages  :   0")) << Info();
  EXPECT_TRUE(PageAreaEmpty()) << run().Screen();
  // Backward from 100 the search runs down to 100 again.
  run().Type("-");
  EXPECT_TRUE(WaitForInfo("Page : 100"));
  EXPECT_TRUE(run().Shows("Pages menu"));
}

TEST_F(PagesMenuTest, TypedPageNumbersBelow8FFAreShown) {
  WritePage("", "8FE", {{"The last page one can ask for"}});
  WritePage("", "899", {{"Page eight ninety-nine"}});
  OpenPagesMenu();
  TypePageNumber("8FE");
  ASSERT_TRUE(run().WaitFor("The last page one can ask for", 5)) << run().Screen();
  EXPECT_TRUE(InfoShows("Page file found")) << Info();
  TypePageNumber("8FF");
  EXPECT_TRUE(run().Shows("Page number not in 100..8FF")) << run().Screen();
  run().Key("Enter");
  EXPECT_TRUE(InfoShows("Page : 8FE")) << Info();
  // A number with a wildcard names no single page file.
  TypePageNumber("1A*");
  EXPECT_TRUE(run().Shows("Page number not in 100..8FF")) << run().Screen();
  run().Key("Enter");
  // Esc in the input changes nothing and complains about nothing.
  run().Type("2");
  run().Key("Esc");
  EXPECT_FALSE(run().Shows("Page number not in")) << run().Screen();
  EXPECT_TRUE(InfoShows("Page : 8FE")) << Info();
  TypePageNumber("899");
  EXPECT_TRUE(run().WaitFor("Page eight ninety-nine", 5)) << run().Screen();
}

TEST_F(PagesMenuTest, SwitchingStationBrowsesTheOtherStationsFiles) {
  WriteStations({"AAA", "BBB"});
  WritePage("AAA", "100", {{"AAA front page"}});
  WritePage("AAA", "123", {{"AAA first of two"}, {"AAA second of two"}});
  WritePage("BBB", "150", {{"BBB weather"}});
  OpenPagesMenu();
  EXPECT_TRUE(InfoShows("\"\"")) << Info();

  ChooseStation(1);
  ASSERT_TRUE(run().WaitFor("AAA front page", 5)) << run().Screen();
  EXPECT_TRUE(InfoShows("\"AAA\"")) << Info();
  run().Type("+");
  ASSERT_TRUE(run().WaitFor("AAA first of two", 30)) << run().Screen();
  EXPECT_TRUE(InfoShows("Page : 123")) << Info();
  EXPECT_TRUE(InfoShows("Subpages  :   2")) << Info();
  run().Key("Right");
  EXPECT_TRUE(run().Shows("AAA second of two")) << run().Screen();
  run().Key("Right");  // there is no third
  EXPECT_TRUE(run().Shows("AAA second of two")) << run().Screen();
  run().Key("Left");
  EXPECT_TRUE(run().Shows("AAA first of two")) << run().Screen();
  // BBB's file of 150 is not AAA's: the search goes on past it to 100.
  run().Type("+");
  ASSERT_TRUE(run().WaitFor("AAA front page", 60)) << run().Screen();

  // BBB has no page 100: an empty page, not AAA's.
  ChooseStation(2);
  ASSERT_TRUE(WaitForInfo("\"BBB\"", 5)) << run().Screen();
  EXPECT_TRUE(InfoShows("No page file")) << Info();
  EXPECT_TRUE(PageAreaEmpty()) << run().Screen();
  run().Type("+");
  ASSERT_TRUE(run().WaitFor("BBB weather", 30)) << run().Screen();
  EXPECT_TRUE(InfoShows("Page : 150")) << Info();

  // Esc in the chooser keeps the station.
  run().Type("S");
  run().Key("Esc");
  EXPECT_TRUE(InfoShows("\"BBB\"")) << Info();
}

TEST_F(PagesMenuTest, ListFilterStepsOnlyThroughListedPages) {
  WriteStations({"AAA"});
  WriteHomeFile("AAA.stb", "1A0\r\n300\r\n\r\n");
  for (const char* page : {"100", "150", "1A0", "200", "300"})
    WritePage("AAA", page, {{std::string("Stored page ") + page}});
  OpenPagesMenu();
  ChooseStation(1);
  ASSERT_TRUE(run().WaitFor("Stored page 100", 5)) << run().Screen();

  run().Type("L");
  ASSERT_TRUE(run().Shows("Only listed pages ?")) << run().Screen();
  run().Type("Y");
  const struct {
    const char* key;
    const char* shows;
  } steps[] = {{"+", "Stored page 1A0"},
               {"+", "Stored page 300"},
               {"+", "Stored page 100"},
               {"-", "Stored page 300"},
               {"-", "Stored page 1A0"}};
  for (const auto& step : steps) {
    run().Type(step.key);
    EXPECT_TRUE(run().WaitFor(step.shows, 30)) << step.key << " " << step.shows << "\n"
                                               << run().Screen();
  }
  // The question offers the filter's state; off again, every file counts.
  run().Type("L");
  run().Type("N");
  run().Type("-");
  EXPECT_TRUE(run().WaitFor("Stored page 150", 30)) << run().Screen();
}

TEST_F(PagesMenuTest, RevealIsUndoneOnLeaving) {
  WritePage("", "100",
            {{"Question and \x18"
              "ANSWER"}});
  StartProgram();
  // The main display shows the same stored page.
  TypePageNumber("100");
  ASSERT_TRUE(run().WaitFor("ANSWER", 5)) << run().Screen();
  ASSERT_FALSE(Visible("ANSWER"));
  run().Type("G");
  ASSERT_TRUE(run().WaitFor("Pages menu", 5)) << run().Screen();
  ASSERT_TRUE(Visible("Question")) << run().Screen();
  EXPECT_FALSE(Visible("ANSWER"));
  // Reveal on a page without a file does nothing.
  TypePageNumber("200");
  ASSERT_TRUE(WaitForInfo("No page file", 5)) << Info();
  run().Type("?");
  TypePageNumber("100");
  ASSERT_TRUE(run().WaitFor("Question", 5)) << run().Screen();
  EXPECT_FALSE(Visible("ANSWER"));
  for (bool visible : {true, false, true}) {
    run().Type("?");
    EXPECT_EQ(Visible("ANSWER"), visible);
  }
  run().Key("Esc");
  ASSERT_TRUE(run().WaitFor("Main menu", 5)) << run().Screen();
  ASSERT_TRUE(Visible("Question")) << run().Screen();
  EXPECT_FALSE(Visible("ANSWER"));
  run().Type("G");
  ASSERT_TRUE(run().WaitFor("Pages menu", 5)) << run().Screen();
  ASSERT_TRUE(Visible("Question")) << run().Screen();
  EXPECT_FALSE(Visible("ANSWER"));
}

TEST_F(PagesMenuTest, DeletesTheBrowsedStationsFilesOnly) {
  WriteStations({"AAA", "BBB"});
  WritePage("AAA", "100", {{"AAA front page"}});
  WritePage("AAA", "8A0", {{"AAA late page"}});
  WritePage("BBB", "100", {{"BBB front page"}});
  OpenPagesMenu();
  ChooseStation(1);
  ASSERT_TRUE(run().WaitFor("AAA front page", 5)) << run().Screen();

  run().Type("D");
  ASSERT_TRUE(run().Shows("AAA: delete page files ?")) << run().Screen();
  run().Key("Esc");  // the default is no
  EXPECT_TRUE(fs::exists(run().PageFile("AAA", "100")));

  run().Type("D");
  run().Type("Y", 1);
  EXPECT_FALSE(fs::exists(run().PageFile("AAA", "100")));
  EXPECT_FALSE(fs::exists(run().PageFile("AAA", "8A0")));
  EXPECT_TRUE(fs::exists(run().PageFile("BBB", "100")));
  // What is on show now is what is stored: nothing.
  EXPECT_TRUE(WaitForInfo("No page file", 5)) << Info();
  EXPECT_FALSE(run().Shows("AAA front page")) << run().Screen();
  ChooseStation(2);
  EXPECT_TRUE(run().WaitFor("BBB front page", 5)) << run().Screen();
}

TEST_F(PagesMenuTest, PrintsAndExportsTheStoredPage) {
  WritePage("", "100", {{"Front page"}});
  WritePage("", "123", {{"Left column"}, {"Middle column"}});
  OpenPagesMenu();
  TypePageNumber("123");
  ASSERT_TRUE(run().WaitFor("Left column", 5)) << run().Screen();
  run().Type("P");
  ASSERT_TRUE(run().Shows("Print page ?")) << run().Screen();
  run().Type("Y", 1);
  const std::string spool = ReadWholeFile(run().home() / "spool.prn");
  EXPECT_NE(spool.find("Left column"), std::string::npos) << spool;
  EXPECT_NE(spool.find("Middle column"), std::string::npos) << spool;
  EXPECT_EQ(spool.find("Front page"), std::string::npos);

  run().Type("E");
  ASSERT_TRUE(run().Shows("Export to file")) << run().Screen();
  run().Type("PAGE.TXT");
  run().Key("Enter");
  const std::string exported = ReadWholeFile(run().home() / "PAGE.TXT");
  EXPECT_NE(exported.find("Left column"), std::string::npos) << exported;
  EXPECT_NE(exported.find("Middle column"), std::string::npos) << exported;

  // Without a file there is nothing to print or export.
  TypePageNumber("456");
  ASSERT_TRUE(WaitForInfo("No page file", 5)) << Info();
  for (const char* key : {"P", "E"}) {
    run().Type(key);
    EXPECT_TRUE(run().Shows("No page on show")) << key << "\n" << run().Screen();
    run().Key("Enter");
  }
  EXPECT_EQ(ReadWholeFile(run().home() / "spool.prn"), spool);
}

TEST_F(PagesMenuTest, OutputOfManyPagesLeavesTheBrowsedPageInPlace) {
  WritePage("", "100", {{"Front page"}});
  WritePage("", "123", {{"Left column"}, {"Middle column"}});
  WritePage("", "8A0", {{"Late page"}});
  OpenPagesMenu();
  TypePageNumber("123");
  ASSERT_TRUE(run().WaitFor("Left column", 5)) << run().Screen();

  // Export all stored pages from 100 to 8FE to one file.
  run().Type("M");
  run().Type("E");
  run().Type("A");
  run().Key("Enter");
  run().Type("8FE");
  run().Key("Enter");
  run().Type("ALL.TXT");
  run().Key("Enter");
  ASSERT_TRUE(run().WaitForGone("Exporting page", 60)) << run().Screen();
  const std::string all = ReadWholeFile(run().home() / "ALL.TXT");
  for (const char* text : {"Front page", "Left column", "Middle column", "Late page"})
    EXPECT_NE(all.find(text), std::string::npos) << text << "\n" << all;

  // The page on show is still the one its commands act on.
  run().Key("Right");
  EXPECT_TRUE(run().Shows("Middle column")) << run().Screen();
  run().Type("P");
  run().Type("Y", 1);
  const std::string spool = ReadWholeFile(run().home() / "spool.prn");
  EXPECT_NE(spool.find("Left column"), std::string::npos) << spool;
  EXPECT_EQ(spool.find("Late page"), std::string::npos) << spool;
}

TEST_F(PagesMenuTest, FortyColumnsKeepTheKeysWithoutAVisibleMenu) {
  WritePage("", "150", {{"Stored in forty"}});
  OpenPagesMenu();
  run().Type("C", 1);
  ASSERT_EQ(run().machine().ScreenColumns(), 40);
  EXPECT_FALSE(run().Shows("Pages menu")) << run().Screen();
  EXPECT_TRUE(run().Shows("Page 100 not stored")) << run().Screen();
  // The page's status text at the start of row 25 stands out in yellow.
  EXPECT_EQ(run().machine().ScreenAttr(0, 24), 0x0E);
  EXPECT_EQ(run().machine().ScreenAttr(16, 24), 0x0E);
  run().Type("+");
  ASSERT_TRUE(run().WaitFor("Stored in forty", 30)) << run().Screen();
  EXPECT_FALSE(run().Shows("not stored")) << run().Screen();
  run().Type("C", 1);
  ASSERT_EQ(run().machine().ScreenColumns(), 80);
  EXPECT_TRUE(run().Shows("Pages menu")) << run().Screen();
  EXPECT_TRUE(InfoShows("Page : 150")) << Info();
  EXPECT_TRUE(run().Shows("Stored in forty")) << run().Screen();
}

}  // namespace
}  // namespace miralux::e2e

namespace miralux::e2e {
namespace {

// With a signal: the pages the acquisition collects meanwhile go to their
// files, but never onto the browsed page; leaving shows the main menu's
// page again.
TEST(PagesMenuWithSignalTest, ArrivingPagesStayOffTheBrowsedPage) {
  ProgramRun run;
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "100")); }, 30));
  // Another station's page 100, stored earlier.
  const fs::path other = run.PageFile("KANAL7", "100");
  std::ofstream(other, std::ios::binary)
      << std::string(40, ' ') + "Kanal seven front page" + std::string(1010 - 62, ' ');
  run.Type("G");
  ASSERT_TRUE(run.WaitFor("Pages menu", 5)) << run.Screen();
  EXPECT_TRUE(run.Shows("\"MIRA\"")) << run.Screen();
  // KANAL7 is the second station of the table.
  run.Type("S");
  run.Key("Home");
  run.Key("Down");
  run.Key("Enter");
  ASSERT_TRUE(run.WaitFor("Kanal seven front page", 5)) << run.Screen();
  const auto saved = fs::last_write_time(run.PageFile("MIRA", "100"));
  ASSERT_TRUE(
      run.WaitUntil([&] { return fs::last_write_time(run.PageFile("MIRA", "100")) != saved; }, 60))
      << "page 100 is saved again while the menu is open";
  // Neither drawn nor put into the store the browsed page is drawn from.
  EXPECT_FALSE(run.Shows("Willkommen bei MIRA")) << run.Screen();
  run.Type("?");
  EXPECT_TRUE(run.Shows("Kanal seven front page")) << run.Screen();
  EXPECT_FALSE(run.Shows("Willkommen bei MIRA")) << run.Screen();
  run.Type("S");
  run.Key("Home");
  run.Key("Enter");
  ASSERT_TRUE(run.WaitFor("\"MIRA\"", 5)) << run.Screen();
  // MIRA's stored page 100 from its file.
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 5)) << run.Screen();
  run.Type("8");
  run.Type("FE");
  run.Key("Enter");
  ASSERT_TRUE(run.WaitForGone("Willkommen bei MIRA", 5)) << run.Screen();
  // Leaving: the main menu's page again.
  run.Key("Esc");
  EXPECT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  EXPECT_TRUE(run.WaitFor("Willkommen bei MIRA", 10)) << run.Screen();
}

}  // namespace
}  // namespace miralux::e2e
