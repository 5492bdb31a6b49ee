// The program from start to end: first start, quitting, exit codes, a start
// without a decoder and finding the decoder again through the setup.
#include <gtest/gtest.h>

#include <algorithm>

#include "program_run.h"

namespace miralux::e2e {
namespace {

int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The clock at the end of the page header on screen (row 1).
std::string HeaderClock(ProgramRun& run) {
  std::string clock;
  for (int col = 32; col < 40; ++col) clock += static_cast<char>(run.machine().ScreenChar(col, 0));
  return clock;
}

TEST(ProgramTest, FirstStartWalksThroughSetupThenShowsPage100) {
  RunOptions o;
  o.setup_file = false;
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("First start: please set up", 10)) << run.Screen();
  run.Key("Enter");
  // The dialog takes its first key itself: the page file folder opens.
  ASSERT_TRUE(run.WaitFor("Folder for page files", 5)) << run.Screen();
  EXPECT_TRUE(run.Shows("C:\\"));
  run.Key("Enter");
  // Then the hardware dialog.
  ASSERT_TRUE(run.WaitFor("Register 1 bit 6 off", 5)) << run.Screen();
  // The defaults were written at start; take them away to see the save.
  ASSERT_TRUE(fs::remove(run.home() / "setup.vtx"));
  run.Key("Esc");
  // Leaving it, the setup is saved: 31 lines in CR LF, the last one
  // switching fast collection on for a new user.
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.home() / "setup.vtx"); }, 5));
  const std::string setup = ReadWholeFile(run.home() / "setup.vtx");
  EXPECT_EQ(CountLines(setup), 31) << setup;
  EXPECT_EQ(std::count(setup.begin(), setup.end(), '\r'), 31);
  EXPECT_EQ(setup.substr(0, 5), "C:\\\r\n");
  EXPECT_EQ(setup.substr(setup.size() - 3), "J\r\n");
  // The setup dialog waits for the user now; Esc leaves it for page 100.
  EXPECT_TRUE(run.Shows("Save settings"));
  run.Key("Esc");
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  EXPECT_TRUE(run.WaitFor("Main menu", 5));
  const std::string before = HeaderClock(run);
  run.s().Wait(2.2);
  EXPECT_NE(HeaderClock(run), before) << "the header clock stands still";
  EXPECT_EQ(HeaderClock(run).substr(2, 1), ":");
}

TEST(ProgramTest, QuitKeepsOrDeletesThePageFiles) {
  ProgramRun run;
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  const fs::path page100 = run.PageFile("MIRA", "100");
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(page100); }, 20));

  // Esc asks; Esc again goes back to the menu.
  run.Key("Esc");
  ASSERT_TRUE(run.Shows("Quit program")) << run.Screen();
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Quit program"));
  EXPECT_FALSE(run.s().finished());

  // Esc then Enter quits and keeps the files.
  run.Key("Esc");
  ASSERT_TRUE(run.Shows("Q Quit, keep the page files")) << run.Screen();
  EXPECT_TRUE(run.Shows("D Quit, delete page files"));
  run.Key("Enter", 1);
  ASSERT_TRUE(run.s().finished());
  EXPECT_EQ(run.s().exit_code(), 0);
  EXPECT_TRUE(fs::exists(page100));
  // The screen is back in the mode the program found.
  EXPECT_EQ(run.machine().VideoMode(), 3);

  // Again, from 40 columns, deleting every page file on the way out.
  run.Restart();
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  run.Type("C", 1);
  ASSERT_EQ(run.machine().VideoMode(), 1);
  run.Key("Esc");
  // Deleting asks once more; its answer is no unless the user says yes.
  run.Type("D", 1);
  ASSERT_TRUE(run.Shows("Delete page files of all stations ?")) << run.Screen();
  run.Key("Enter", 1);
  ASSERT_FALSE(run.s().finished());
  EXPECT_TRUE(fs::exists(page100));
  run.Key("Esc");
  run.Type("D", 1);
  run.Type("Y", 2);
  ASSERT_TRUE(run.s().finished()) << run.Screen();
  EXPECT_EQ(run.s().exit_code(), 0);
  EXPECT_EQ(run.machine().VideoMode(), 3);
  EXPECT_FALSE(fs::exists(page100));
  for (char m = '1'; m <= '8'; ++m)
    EXPECT_FALSE(fs::exists(run.home() / (std::string("TELE") + m))) << m;
  EXPECT_TRUE(fs::exists(run.home() / "setup.vtx"));
}

TEST(ProgramTest, WithoutDecoderTheMenuStillWorks) {
  RunOptions o;
  o.board = "none";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Decoder does not answer", 10)) << run.Screen();
  run.Key("Enter");
  ASSERT_TRUE(run.WaitFor("Main menu", 5));
  // The help of the menu opens and closes.
  run.Key("F1");
  EXPECT_TRUE(run.Shows("Help: main menu")) << run.Screen();
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Help: main menu"));
  // Re-showing the page without a page asks nothing and waits for nothing.
  run.Type("C", 0.5);
  EXPECT_EQ(run.machine().VideoMode(), 1);
  run.Type("C", 0.5);
  EXPECT_EQ(run.machine().VideoMode(), 3);
  EXPECT_FALSE(run.Shows("Page not announced"));
  run.Key("Esc");
  run.Type("Q", 1);
  ASSERT_TRUE(run.s().finished());
  EXPECT_EQ(run.s().exit_code(), 0);
}

TEST(ProgramTest, HardwareDialogFindsTheDecoderOnAnElvCard) {
  RunOptions o;
  o.board = "elv:300";
  ProgramRun run(o);
  // The setup names the printer port interface: nothing answers there.
  ASSERT_TRUE(run.WaitFor("Decoder does not answer", 10)) << run.Screen();
  run.Key("Enter");
  run.Type("S");  // setup
  run.Type("H");  // hardware
  run.Type("I");  // interface
  ASSERT_TRUE(run.Shows("ELV card")) << run.Screen();
  run.Type("E");
  ASSERT_TRUE(run.Shows("Card port address")) << run.Screen();
  // The field holds the last port the printer port search tried.
  EXPECT_TRUE(run.Shows("$3B0")) << run.Screen();
  run.Key("Ctrl+Y");
  run.Type("$300");
  run.Key("Enter", 2);
  EXPECT_FALSE(run.Shows("Decoder does not answer")) << run.Screen();
  run.Key("Esc");
  run.Key("Esc");
  run.Key("Esc");
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  run.TypePage("101");
  EXPECT_TRUE(run.WaitFor("Impressum", 30)) << run.Screen();
}

}  // namespace
}  // namespace miralux::e2e
