// Finding pages from the main menu: typed numbers, next and previous page,
// subpages, reveal, 80/40 columns, pages from their files, the queue.
#include <gtest/gtest.h>

#include <optional>

#include "program_run.h"

namespace miralux::e2e {
namespace {

void StartOnPage100(ProgramRun& run) {
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Main menu", 5)) << run.Screen();
}

// The TOP tables say which pages exist and how many subpages they have;
// their titles land in the title list file.
void WaitForTop(ProgramRun& run) {
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.home() / "TELE1" / "MIRAAP.vtx"); }, 30));
}

TEST(NavigationTest, TypedPageNumbers) {
  ProgramRun run;
  StartOnPage100(run);
  WaitForTop(run);
  struct Case {
    const char* typed;
    const char* shows;
    const char* then;  // the key that answers what shows, if anything
  };
  const Case cases[] = {
      {"101", "Impressum", nullptr},
      {"150", "Das Rätsel des Tages", nullptr},
      // Not announced by TOP: the program asks before it waits (Esc: no).
      {"51A", "Page not announced: fetch ?", "Esc"},
      // Wildcards pass the character test but not the range.
      {"1**", "Page number not in 100..8FF", "Enter"},
  };
  for (const Case& c : cases) {
    run.TypePage(c.typed);
    EXPECT_TRUE(run.WaitFor(c.shows, 30)) << c.typed << "\n" << run.Screen();
    if (c.then) run.Key(c.then);
    EXPECT_TRUE(run.Shows("Main menu")) << c.typed << "\n" << run.Screen();
  }
  // A page that is not announced and not wanted shows nothing.
  EXPECT_FALSE(run.Shows("Das Rätsel des Tages")) << run.Screen();
  // A digit the character test refuses in the first place.
  run.Type("5");
  ASSERT_TRUE(run.Shows("Page")) << run.Screen();
  run.Key("Home");
  run.Type("9");
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Invalid input")) << run.Screen();
  run.Key("Enter");  // the error box
  run.Key("Esc");    // the input
  EXPECT_FALSE(run.Shows("Invalid input"));
  EXPECT_TRUE(run.Shows("Main menu"));
}

TEST(NavigationTest, NextAndPreviousSkipPagesThatAreNotTransmitted) {
  ProgramRun run;
  StartOnPage100(run);
  WaitForTop(run);
  run.Type("+");
  ASSERT_TRUE(run.WaitFor("Impressum", 30)) << run.Screen();  // 101
  run.Type("+");
  ASSERT_TRUE(run.WaitFor("Das Rätsel des Tages", 30)) << run.Screen();  // 150
  run.Type("-");
  EXPECT_TRUE(run.WaitFor("Impressum", 30)) << run.Screen();
  run.Type("-");
  EXPECT_TRUE(run.WaitFor("Willkommen bei MIRA", 30)) << run.Screen();
  // No wrap below 100.
  run.Type("-", 1);
  EXPECT_TRUE(run.Shows("Willkommen bei MIRA"));
}

TEST(NavigationTest, SubpagesOfTheTvGuideStepBothWays) {
  ProgramRun run;
  StartOnPage100(run);
  run.TypePage("301");
  // The page is shown subpage by subpage as it comes; wait for all six.
  ASSERT_TRUE(run.WaitFor("Guten Morgen, Mira", 40)) << run.Screen();
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "301")); }, 60));
  run.s().Wait(0.5);
  ASSERT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
  run.Key("Right");
  EXPECT_TRUE(run.Shows("Die Ratesendung")) << run.Screen();
  run.Key("Right");
  EXPECT_TRUE(run.Shows("Mittagsmagazin")) << run.Screen();
  run.Key("Left");
  run.Key("Left");
  EXPECT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
  // Not before the first.
  run.Key("Left");
  EXPECT_TRUE(run.Shows("Guten Morgen, Mira")) << run.Screen();
}

TEST(NavigationTest, RevealShowsConcealedAnswers) {
  ProgramRun run;
  StartOnPage100(run);
  run.TypePage("150");
  ASSERT_TRUE(run.WaitFor("Das Rätsel des Tages", 30)) << run.Screen();
  run.s().Wait(1);
  // Concealed answers stand on the page in their background colour.
  EXPECT_EQ(run.WordVisible("WIEN"), false) << run.Screen();
  run.Type("?", 1);
  EXPECT_EQ(run.WordVisible("WIEN"), true) << run.Screen();
  run.Type("?", 1);
  EXPECT_EQ(run.WordVisible("WIEN"), false) << run.Screen();
}

TEST(NavigationTest, FortyColumnsAndBack) {
  ProgramRun run;
  StartOnPage100(run);
  WaitForTop(run);
  run.Type("C", 1);
  EXPECT_EQ(run.machine().VideoMode(), 1);
  EXPECT_TRUE(run.Shows("Willkommen bei MIRA")) << run.Screen();
  // The menu is out of sight but takes its keys.
  EXPECT_FALSE(run.Shows("Main menu"));
  run.Type("+");
  EXPECT_TRUE(run.WaitFor("Impressum", 30)) << run.Screen();
  run.Type("C", 1);
  EXPECT_EQ(run.machine().VideoMode(), 3);
  EXPECT_TRUE(run.Shows("Main menu")) << run.Screen();
  EXPECT_TRUE(run.Shows("Impressum")) << run.Screen();
}

TEST(NavigationTest, SavedPageShowsWithoutTheDecoderAndFetchAgainSkipsIt) {
  ProgramRun run;
  StartOnPage100(run);
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "101")); }, 40));
  // From now on nothing comes from the air.
  run.rig()->Silence();
  run.TypePage("101");
  EXPECT_TRUE(run.WaitFor("Impressum", 1)) << run.Screen();
  EXPECT_TRUE(run.Shows("Page file found")) << run.Screen();
  // Fetching again ignores the file: the program waits for the decoder.
  run.Type("F", 1);
  EXPECT_TRUE(run.Shows("Fetching page 101")) << run.Screen();
  run.Key("Esc", 1);
  EXPECT_FALSE(run.Shows("Fetching page")) << run.Screen();
  EXPECT_FALSE(run.Shows("Impressum")) << "an aborted fetch shows no page";
}

TEST(NavigationTest, QueueModeCollectsPagesInTheBackground) {
  RunOptions o;
  o.source = "none";  // nothing arrives until the pages are queued
  o.setup = [](Settings& s) { s.QueueMode = true; };
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  for (const char* page : {"100", "105", "1A0"}) {
    run.TypePage(page);
    // Without TOP tables the program asks whether to fetch such a page.
    if (run.Shows("Page not announced")) run.Type("Y");
  }
  // The queue screen lists them in order, five columns apart, on line 9 of
  // the information window (screen row 11).
  const std::string row = run.Row(10);
  EXPECT_EQ(row.find("100,"), 0u) << run.Screen();
  EXPECT_EQ(row.find("105,"), 5u) << run.Screen();
  EXPECT_EQ(row.find("1A0,"), 10u) << run.Screen();

  std::string error;
  ASSERT_TRUE(run.rig()->Tune("demo", false, error)) << error;
  for (const char* page : {"100", "1A0"}) {
    EXPECT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", page)); }, 60)) << page;
  }
  // 105 is not on the air.
  EXPECT_FALSE(fs::exists(run.PageFile("MIRA", "105")));
}

}  // namespace
}  // namespace miralux::e2e
