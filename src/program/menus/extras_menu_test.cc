// The overview of the scan lists and the about box, on the screen.
#include "program/menus/extras_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

constexpr uint8_t kBottomLeftDouble = 0xC8;
constexpr uint8_t kArrowDown = 0x19;

class SpecialMenuScreenTest : public UiFixture {
 protected:
  SpecialMenuScreenTest() { LoadTextResources(p()); }

  void Want(int singles, int multis) {
    for (int i = 0; i < singles; ++i) p().acquisition.SingleList[i].wanted = 1;
    for (int i = 0; i < multis; ++i) p().acquisition.MultiList[0x100 + i].wanted = 1;
  }
  // Height of the list window whose top-left corner is at (46, 3).
  int WindowHeight() {
    for (int row = 4; row <= 25; ++row) {
      if (CharAt(46, row) == kBottomLeftDouble) return row - 3 + 1;
    }
    return 0;
  }
};

TEST_F(SpecialMenuScreenTest, OverviewWindowIsAsHighAsTheListHasLines) {
  struct Case {
    int singles, multis;
    int height;       // window rows, frame included
    bool moreBelow;   // a down arrow on the frame: lines are hidden
    std::string row;  // the first visible row (after the frame)
  };
  const Case cases[] = {
      // Heading, six pages, one page, second heading: 4 lines, all shown.
      {7, 0, 6, false, " Single pages : 7"},
      // Two headings only: the window keeps its least height and shows both.
      {0, 0, 4, false, " Single pages : 0"},
      // 5 + 17 lines of pages and two headings: as far as row 25 reaches.
      {30, 100, 23, true, " Single pages : 30"},
      // 20 lines: all shown, the window ends on row 24.
      {6 * 9, 6 * 9, 22, false, " Single pages : 54"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.singles) + "/" + std::to_string(c.multis));
    p().acquisition.SingleList.fill({});
    p().acquisition.MultiList.fill({});
    Want(c.singles, c.multis);
    Then([&] {
      EXPECT_EQ(WindowHeight(), c.height);
      EXPECT_EQ(Cells(47, 4, 31).substr(0, c.row.size()), c.row);
      EXPECT_EQ(CharAt(46, 3 + c.height - 2) == kArrowDown, c.moreBelow);
    });
    // Enter and letters do not end the list; only Esc does.
    Type({keys::kEnter, keys::Char('S'), keys::kEsc});
    PageOverview(p());
    EXPECT_TRUE(script_done());
    EXPECT_NE(CharAt(46, 3 + c.height - 1), kBottomLeftDouble);
  }
}

TEST_F(SpecialMenuScreenTest, AboutBoxCountsFreeMemoryInThousandsRoundedDown) {
  // What the box itself takes from the heap while it is open.
  const uint32_t before = m().heap().FreeBytes();
  WindowHandle w = AboutBox(p());
  const uint32_t boxBytes = before - m().heap().FreeBytes();
  CloseWindow(p(), w);

  // 123 999 bytes free with the box open: 123 KB (not 121 nor 124).
  m().heap().SetBudget(m().heap().used_bytes() + boxBytes + 123'999);
  w = AboutBox(p());
  EXPECT_NE(Cells(21, 19, 38).find("Free memory: 123 KB"), std::string::npos) << Cells(21, 19, 38);
  EXPECT_NE(Cells(20, 8, 40).find("About Miralux"), std::string::npos) << Cells(20, 8, 40);
  EXPECT_NE(Cells(21, 16, 38).find("Version "), std::string::npos) << Cells(21, 16, 38);
  CloseWindow(p(), w);
}

}  // namespace
}  // namespace miralux
