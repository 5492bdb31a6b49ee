#include "program/menus/page_overview.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "program/program.h"

namespace miralux {
namespace {

TEST(PageOverviewTest, ListsWantedPagesSixPerLineInAscendingOrder) {
  struct Case {
    std::vector<uint16_t> single, multi, stationList;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106},
       {},
       {0x102},
       {", One : 7", ", 100, 101,*102, 103, 104, 105,", ", 106,", ", Many : 0"}},
      // Hexadecimal pages sort by value; marks come from the station list.
      {{}, {0x8FF, 0x1A5, 0x150}, {0x150, 0x8FF}, {", One : 0", ", Many : 3", ",*150, 1A5,*8FF,"}},
      {{}, {}, {0x100}, {", One : 0", ", Many : 0"}},
  };
  for (const Case& c : cases) {
    pc::Machine machine{pc::MachineConfig{}};
    Program p(machine);
    p.ui.MenuTexts[305] = "One";
    p.ui.MenuTexts[306] = "Many";
    for (uint16_t n : c.single) p.acquisition.SingleList[PageTableIndex(n)].wanted = 1;
    for (uint16_t n : c.multi) p.acquisition.MultiList[PageTableIndex(n)].wanted = 1;
    for (uint16_t n : c.stationList) p.acquisition.StationPageList[PageTableIndex(n)] = 1;
    // Pages already taken this round but no longer wanted stay out.
    p.acquisition.SingleList[PageTableIndex(0x777)].taken = 1;
    EXPECT_EQ(PageOverviewLines(p), c.lines);
  }
}

}  // namespace
}  // namespace miralux
