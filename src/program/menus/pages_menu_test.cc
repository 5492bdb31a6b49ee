/*
 * Checks the pages menu's decisions without files, windows or a machine. The stepping cases pass a
 * lambda as loader, which records each page asked for and answers from a set of names, so the
 * order and number of loads can be checked as well as the result. The station cases fill a table
 * in memory, and the typed numbers are plain strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "program/menus/pages_menu_steps.h"

namespace miralux {
namespace {

PageTable ListOf(const std::vector<std::string>& pages) {
  // An empty vector means every page is wanted, so a case that wants nothing found has to list a
  // page without a file, as "200" does below.
  PageTable list{};
  if (pages.empty()) list.fill(1);
  for (const std::string& page : pages) list[PageTableIndex(PageValue(page))] = 1;
  return list;
}

TEST(StepStoredPageTest, EndsOnTheNextStoredPageOrOn100) {
  struct Case {
    const char* name;
    PageNumber start;
    int direction;
    std::set<std::string> files;    // stored pages, each with 2 subpages
    std::vector<std::string> list;  // empty: all pages wanted
    PageNumber end;
    uint16_t count;
    std::vector<std::string> firstLoads;  // the first pages loaded, in order
    // The exact number of loads, which shows that the search stopped where it should and skipped
    // unlisted pages.
    size_t loads;
  };
  // The load counts follow from the hexadecimal range. Forward from "100" without files, 101 to
  // 8FF are 0x7FF pages and the closing "100" makes 0x800. Backward, 8FE down to 100 are 0x7FF.
  // From "150" to "300" the search loads 151 to 300, which is 0x300 - 0x150.
  const Case cases[] = {
      {"no files: every number once, hex ones too, then 100",
       "100",
       +1,
       {},
       {},
       "100",
       0,
       {"101", "102", "103", "104", "105", "106", "107", "108", "109", "10A"},
       0x800},
      {"next file forward", "150", +1, {"150", "300"}, {}, "300", 2, {"151", "152"}, 0x300 - 0x150},
      {"8FF wraps to 100, which counts with a file",
       "8FF",
       +1,
       {"100", "200"},
       {},
       "100",
       2,
       {"100"},
       1},
      {"only listed pages are loaded", "100", +1, {"150", "1A0"}, {"1A0"}, "1A0", 2, {"1A0"}, 1},
      {"nothing listed: only 100 is tried",
       "100",
       +1,
       {"300"},
       {"200"},
       "100",
       0,
       {"200", "100"},
       2},
      {"backward from 100 starts below 8FF", "100", -1, {}, {}, "100", 0, {"8FE", "8FD"}, 0x7FF},
      {"8FF itself is never loaded backward", "100", -1, {"8FF", "8FE"}, {}, "8FE", 2, {"8FE"}, 1},
      {"previous file", "300", -1, {"150"}, {}, "150", 2, {"2FF", "2FE"}, 0x300 - 0x150},
      {"backward stops at 100 without a wrap", "101", -1, {"8FE"}, {}, "100", 0, {"100"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> loaded;
    PageNumber page = c.start;
    const uint16_t count =
        StepStoredPage(page, c.direction, ListOf(c.list), [&](const PageNumber& p) -> uint16_t {
          loaded.push_back(p);
          return c.files.count(p) ? 2 : 0;
        });
    EXPECT_EQ(page, c.end);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(loaded.size(), c.loads);
    // Must stop the test on failure, since the next check would otherwise read past the end of
    // `loaded`.
    ASSERT_GE(loaded.size(), c.firstLoads.size());
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.begin() + c.firstLoads.size()),
              c.firstLoads);
    // No number is tried twice, and 8FF never backward.
    EXPECT_EQ(std::set<std::string>(loaded.begin(), loaded.end()).size(), loaded.size());
    if (c.direction < 0) {
      EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "8FF"), 0);
    }
  }
}

TEST(StationChooserEntriesTest, ListsUsableStationsAndTheFirstUnusableEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> table;  // names of entries 1..
    std::string browsed;
    std::vector<std::string> lines;
    uint16_t highlighted;
  };
  const Case cases[] = {
      {"browsed station highlighted", {"ARD", "ZDF"}, "ZDF", {"ARD", "ZDF", ""}, 2},
      {"pages without a station", {"ARD", "ZDF"}, "", {"ARD", "ZDF", ""}, 3},
      {"unknown station: line 1", {"ARD", "ZDF"}, "RTL", {"ARD", "ZDF", ""}, 1},
      {"a name not above 000 ends the list", {"ARD", "000", "ZDF"}, "ZDF", {"ARD", "000"}, 1},
      {"empty table", {}, "", {""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries not filled below keep an empty name, and the first of them ends the list with the ""
    // line the cases expect.
    StationTableRecords table{};
    // The chooser reads from entry 1, so the names are shifted by one and entry 0 stays unused.
    for (size_t i = 0; i < c.table.size(); ++i) table[i + 1].name = c.table[i];
    const StationChoices choices = StationChooserEntries(table, c.browsed);
    EXPECT_EQ(choices.names, c.lines);
    EXPECT_EQ(choices.highlighted, c.highlighted);
  }
}

TEST(StationChooserEntriesTest, FullTableGetsTheNoStationLineToo) {
  StationTableRecords table{};
  // No free entry is left to end the list, so the last line can only come from the chooser's own
  // extra empty name.
  for (int i = 1; i <= kStationCount; ++i) table[i].name = "S" + std::to_string(i);
  const StationChoices choices = StationChooserEntries(table, "S30");
  ASSERT_EQ(choices.names.size(), static_cast<size_t>(kStationCount + 1));
  EXPECT_EQ(choices.names.back(), "");
  EXPECT_EQ(choices.highlighted, kStationCount);
}

TEST(PagesMenuTakesPageTest, AcceptsSinglePagesBelow8FF) {
  // "8FE" and "8FF" mark the upper edge, "100" and "0FF" the lower one.
  const std::pair<const char*, bool> cases[] = {
      {"100", true},  {"8FE", true},  {"899", true},  {"1A5", true},  {"8FF", false},
      {"0FF", false}, {"099", false}, {"1A*", false}, {"*00", false}, {"10", false},
  };
  for (const auto& [text, taken] : cases) EXPECT_EQ(PagesMenuTakesPage(text), taken) << text;
}

}  // namespace
}  // namespace miralux
