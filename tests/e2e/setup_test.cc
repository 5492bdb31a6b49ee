// The setup dialog line by line: entries out of range are refused with
// their message and keep the old value, accepted ones count at once, and
// only the save line writes them to setup.vtx.
#include <gtest/gtest.h>

#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

Settings SavedSettings(ProgramRun& run) {
  std::vector<std::string> lines;
  std::string text = ReadWholeFile(run.home() / "setup.vtx");
  size_t start = 0;
  for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  Settings s;
  ApplySetupLines(lines, s);
  return s;
}

// Replaces the contents of the open number field and confirms it.
void Enter(ProgramRun& run, const std::string& value) {
  run.Key("Ctrl+Y");
  run.Type(value);
  run.Key("Enter");
}

TEST(SetupTest, LinesCheckTheirRangesAndOnlySaveWrites) {
  ProgramRun run;
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  const std::string before = ReadWholeFile(run.home() / "setup.vtx");
  run.Type("S");
  ASSERT_TRUE(run.Shows("Save settings")) << run.Screen();

  // TOP refresh: 0 means once a day.
  run.Type("R");
  ASSERT_TRUE(run.Shows("min")) << run.Screen();
  Enter(run, "0");

  // Subpages per page: 70 is refused and asked again, 30 is taken.
  run.Type("U");
  Enter(run, "70");
  EXPECT_TRUE(run.Shows("Invalid input")) << run.Screen();
  run.Key("Enter");
  Enter(run, "30");
  EXPECT_FALSE(run.Shows("Invalid input")) << run.Screen();

  // Time limits: 10 s is too short, 50 s for subpages is fine.
  run.Type("T");
  run.Type("S");
  Enter(run, "10");
  EXPECT_TRUE(run.Shows("Time limit not in 15..99 s")) << run.Screen();
  run.Key("Enter");
  run.Type("U");
  Enter(run, "50");
  run.Key("Esc");

  // Search step 30; a step of 5 is refused afterwards and changes nothing.
  run.Type("N");
  Enter(run, "30");
  run.Type("N");
  Enter(run, "5");
  EXPECT_TRUE(run.Shows("Invalid input")) << run.Screen();
  run.Key("Enter");

  // A folder that does not exist keeps the old one.
  run.Type("D");
  Enter(run, "C:\\NOWHERE");
  EXPECT_TRUE(run.Shows("Folder not found")) << run.Screen();
  run.Key("Enter");

  // The queue question is asked the other way round: Esc keeps the mode,
  // "No" (not off) turns it on.
  run.Type("Q");
  ASSERT_TRUE(run.Shows("Queue mode off ?")) << run.Screen();
  run.Key("Esc");
  run.Type("Q");
  run.Type("N");

  // Nothing is written before the save line.
  EXPECT_EQ(ReadWholeFile(run.home() / "setup.vtx"), before);
  run.Type("S", 1);
  const Settings saved = SavedSettings(run);
  EXPECT_EQ(saved.BttRefreshSeconds, 86400u);
  EXPECT_EQ(saved.MaxSubpages, 30);
  EXPECT_EQ(saved.SinglePageTimeLimit, 45);
  EXPECT_EQ(saved.SubpageTimeLimit, 50);
  EXPECT_EQ(saved.ScanStep, 30);
  EXPECT_EQ(saved.PageFileDirectory, "C:\\");
  EXPECT_TRUE(saved.QueueMode);

  // Back in the main menu the queue mode counts at once: a page that is
  // not on the air is queued instead of waited for.
  run.Key("Esc");
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
  run.TypePage("8FE");
  ASSERT_TRUE(run.Shows("Page not announced")) << run.Screen();
  run.Type("Y");
  EXPECT_TRUE(run.Shows("Requested pages")) << run.Screen();
  // Queued, or already taken from the queue by an idle page memory.
  EXPECT_TRUE(run.Row(10).find("8FE,") == 0 || run.Row(24).find("8FE") != std::string::npos)
      << run.Screen();
}

}  // namespace
}  // namespace miralux::e2e
