/*
 * Checks the two small windows beside the page through the emulated screen: their place and size,
 * their text, and that closing them brings the screen back. Tests set the driver and acquisition
 * state directly, call an update function and compare characters, colours and window records. The
 * fixture fills the screen with a marker, so cells outside a window can be seen to be untouched.
 * RightAligned is checked on its own, without a screen.
 */
#include "program/display/status_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/display/display_test_support.h"
#include "program/program.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

class StatusWindowsTest : public testing::ScreenProgramTest {
 protected:
  // menu[233] is not set here, so the test for a page on its way supplies it. MainMenuShown has to
  // be true, as both update functions return at once without it.
  StatusWindowsTest() {
    auto& menu = p_->ui.MenuTexts;
    menu[308] = "Subpages";
    menu[311] = "Subpages";
    menu[312] = "Shown";
    menu[313] = "Page number";
    menu[314] = "State";
    menu[315] = "unchanged";
    for (int s = 0; s <= 5; ++s) p_->ui.MessageTexts[15 + s] = "state " + std::to_string(s);
    p_->driver.MainMenuShown = true;
    p_->driver.CurrentPage = "123";
    FillScreen('.', 0x70);
  }

  void FillScreen(uint8_t ch, uint8_t attr) {
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) PutCell(p(), x, y, ch, attr);
  }
  // Characters of screen row y, columns x .. x + length - 1.
  std::string Text(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += char(ScreenCharAt(p(), x + i, y));
    return s;
  }
  std::vector<uint8_t> ScreenBytes() {
    std::vector<uint8_t> bytes(80 * 25 * 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = machine_->Peek(0xB800, uint16_t(i));
    return bytes;
  }
};

TEST_F(StatusWindowsTest, SubpageWindowHeightFollowsCapacity) {
  struct Case {
    uint16_t capacity;
    int y, height;
  };
  const Case cases[] = {{24, 21, 4}, {60, 18, 7}, {12, 22, 3}, {13, 21, 4}, {36, 20, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    p().acquisition.SubpageCapacity = c.capacity;
    UpdateSubpageWindow(p(), 0, 1, 0);
    const WindowRecord* w = FindWindow(p(), p().driver.SubpageWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 44);
    EXPECT_EQ(w->y, c.y);
    EXPECT_EQ(w->width, 37);
    EXPECT_EQ(w->height, c.height);
    EXPECT_EQ(ScreenCharAt(p(), 44, c.y), 0xC9);
    EXPECT_EQ(ScreenCharAt(p(), 80, c.y + c.height - 1), 0xBC);
    EXPECT_EQ(ScreenAttrAt(p(), 45, c.y + 1), 0x1E);  // yellow on blue
    EXPECT_EQ(Text(44, c.y - 1, 37), std::string(37, '.'));
    // An open window is used again at its old height; closing it makes the next case open one for
    // its own capacity.
    CloseWindow(p(), p().driver.SubpageWindow);
  }
}

TEST_F(StatusWindowsTest, SubpageGridShowsArrivalsAndBlanksOldCells) {
  p().acquisition.SubpageCapacity = 24;
  // The flags are indexed by subpage number from 1, and record 2 is the one named by m below.
  auto& received = p().acquisition.records[2].received;
  for (int s : {1, 3, 10, 12, 14}) received[s] = 1;
  // An earlier page of 14 subpages fills both grid rows...
  UpdateSubpageWindow(p(), 2, 14, 12);
  const int top = 21;
  EXPECT_EQ(Text(45, top + 1, 35), " 1 --  3 -- -- -- -- -- -- 10 -- 12");
  // Subpage 14 is cell 13 counted from 0: second row, column 1 * 3 + 1 = 4.
  EXPECT_EQ(Text(45, top + 2, 6), "-- 14 ");
  EXPECT_EQ(Text(45, top + 3, 10), "Shown : 12");
  // ...then a page of 5 subpages: cells 6..14 must disappear.
  UpdateSubpageWindow(p(), 2, 5, 0);
  // Flags 10, 12 and 14 are still set, yet their cells go blank because the new count is 5. Five
  // cells of two characters and four gaps take 14 columns, leaving 21 of 35.
  EXPECT_EQ(Text(45, top + 1, 35), " 1 --  3 -- --" + std::string(21, ' '));
  EXPECT_EQ(Text(45, top + 2, 35), std::string(35, ' '));
  EXPECT_EQ(Text(45, top + 3, 10), "Shown :  0");
  EXPECT_EQ(Text(44, top, 37).substr(14, 8), "Subpages");
}

TEST_F(StatusWindowsTest, MoreSubpagesThanTheGridHoldsStayInsideIt) {
  p().acquisition.SubpageCapacity = 12;
  p().acquisition.records[1].received.fill(1);
  UpdateSubpageWindow(p(), 1, 40, 3);
  // One grid row at row 23; the frame below and the screen beyond are intact.
  EXPECT_EQ(Text(45, 23, 35), " 1  2  3  4  5  6  7  8  9 10 11 12");
  EXPECT_EQ(Text(44, 24, 37), "\xC8Shown :  3" + std::string(25, '\xCD') + "\xBC");
  EXPECT_EQ(Text(1, 25, 80), std::string(80, '.'));
}

TEST_F(StatusWindowsTest, SubpageWindowOnlyBesideAnUncoveredPage) {
  struct Case {
    const char* what;
    bool menu_shown, covered;
    uint8_t mode;
  };
  // Each case breaks just one of the three conditions for opening the window.
  const Case cases[] = {{"main menu not shown", false, false, 3},
                        {"page covered", true, true, 3},
                        {"40-column mode", true, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetScreenMode(p(), c.mode, 15, 0);
    FillScreen('.', 0x70);
    p().driver.MainMenuShown = c.menu_shown;
    p().display.PageCovered = c.covered;
    const auto before = ScreenBytes();
    UpdateSubpageWindow(p(), 0, 3, 1);
    EXPECT_EQ(p().driver.SubpageWindow, 0);
    EXPECT_EQ(ScreenBytes(), before);
  }
}

TEST_F(StatusWindowsTest, StatusAndSubpageWindowTakeTurns) {
  // Both windows give back what they covered, so after the last one is closed the bytes must match
  // this copy.
  const auto before = ScreenBytes();
  p().driver.PageStatus = 3;
  UpdateStatusWindow(p());
  EXPECT_NE(p().driver.StatusWindow, 0);
  UpdateSubpageWindow(p(), 0, 3, 1);
  EXPECT_EQ(p().driver.StatusWindow, 0);
  EXPECT_NE(p().driver.SubpageWindow, 0);
  UpdateStatusWindow(p());
  EXPECT_EQ(p().driver.SubpageWindow, 0);
  ASSERT_NE(p().driver.StatusWindow, 0);
  CloseWindow(p(), p().driver.StatusWindow);
  EXPECT_EQ(ScreenBytes(), before);
}

TEST_F(StatusWindowsTest, StatusWindowContents) {
  p().driver.PageStatus = 0;
  p().driver.SubpageCount = 7;
  UpdateStatusWindow(p());
  const WindowRecord* w = FindWindow(p(), p().driver.StatusWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->x, 44);
  EXPECT_EQ(w->y, 20);
  EXPECT_EQ(w->width, 35);
  EXPECT_EQ(w->height, 5);
  EXPECT_EQ(ScreenAttrAt(p(), 50, 22), 0x3F);  // white on cyan
  EXPECT_NE(Text(44, 20, 35).find("State"), std::string::npos);
  EXPECT_EQ(Text(45, 21, 33), "             state 0             ");
  const std::string row2 = Text(44, 22, 35), row3 = Text(44, 23, 35);
  // The row has 11 + 3 + 3 = 17 characters, so it starts at (35 - 17) / 2 = 9. The count field is
  // 11 - 8 + 6 = 9 wide, which makes the subpages row 17 long too; equal lengths centre alike and
  // end in the same column.
  EXPECT_EQ(row2.find("Page number   123"), 9u);
  EXPECT_NE(row3.find("Subpages"), std::string::npos);
  // The count ends under the last digit of the page number.
  EXPECT_EQ(row3.find_last_not_of(" \xBA"), row2.find_last_not_of(" \xBA"));
  EXPECT_EQ(row3[row3.find_last_not_of(" \xBA")], '7');

  // A second update clears what the first one wrote.
  p().driver.PageStatus = 1;
  p().driver.CurrentPage = "8FF";
  p().driver.SubpageCount = 12;
  UpdateStatusWindow(p());
  EXPECT_EQ(Text(45, 21, 33), "             state 1             ");
  EXPECT_EQ(Text(44, 23, 35).find("Subpages       12"), 9u);
}

TEST_F(StatusWindowsTest, UnchangedMarkOnTheBottomFrame) {
  struct Case {
    const char* page;
    bool unchanged;
    bool mark_shown;
  };
  // The window stays open between cases, so the second also checks that the first one's mark is
  // erased. "sho" sorts above "100" but has no table entry; "---" sorts below it and skips the
  // lookup.
  const Case cases[] = {{"123", true, true},
                        {"123", false, false},
                        {"sho", false, false},
                        {"---", false, false},
                        {"8FF", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    p().driver.CurrentPage = c.page;
    p().acquisition.UnchangedTable.fill(0);
    if (c.unchanged) p().acquisition.UnchangedTable[PageTableIndex(PageValue(c.page))] = 1;
    UpdateStatusWindow(p());
    const std::string bottom = Text(44, 24, 35);
    EXPECT_EQ(bottom.find("unchanged") != std::string::npos, c.mark_shown) << bottom;
    if (!c.mark_shown) {
      EXPECT_EQ(bottom, "\xC8" + std::string(33, '\xCD') + "\xBC");
    }
  }
}

TEST_F(StatusWindowsTest, FortyColumnModeUsesTheInfoWindow) {
  SetScreenMode(p(), 1, 15, 0);
  p().driver.InfoWindow = OpenWindow(p(), 1, 2, 40, 23, 15, 0, 0, 7);
  struct Case {
    uint8_t status;
    bool written;
  };
  const Case cases[] = {{0, false}, {5, false}, {1, true}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    ClearWindow(p(), p().driver.InfoWindow);
    p().driver.PageStatus = c.status;
    UpdateStatusWindow(p());
    EXPECT_EQ(p().driver.StatusWindow, 0);
    const std::string row23 = Text(1, 23, 40), row24 = Text(1, 24, 40);
    if (c.written) {
      EXPECT_EQ(row23, "           Page number : 123            ");
      EXPECT_EQ(row24,
                std::string(16, ' ') + "state " + std::to_string(c.status) + std::string(17, ' '));
    } else {
      EXPECT_EQ(row23, std::string(40, ' '));
      EXPECT_EQ(row24, std::string(40, ' '));
    }
  }
}

TEST(RightAlignedTest, PadsButNeverCuts) {
  EXPECT_EQ(RightAligned(7, 2), " 7");
  EXPECT_EQ(RightAligned(12, 2), "12");
  EXPECT_EQ(RightAligned(123, 2), "123");
  EXPECT_EQ(RightAligned(0, 3), "  0");
  EXPECT_EQ(RightAligned(5, 0), "5");
  // The size is compared as an int, so widths of 0 and below simply add no padding.
  EXPECT_EQ(RightAligned(5, -3), "5");
}

// A label longer than the page's leaves no room to the right-aligned count;
// a blank still parts them. While the page shown is still waited for, or
// collected by the page memory serving the user, status 0 is not yet "found".
TEST_F(StatusWindowsTest, CountKeepsABlankAndAPageOnItsWayIsNotFound) {
  auto& menu = p().ui.MenuTexts;
  // The count field is now 4 - 8 + 6 = 2 wide. A count of 10 fills it and gets a blank put in
  // front; 1 is padded to two characters and needs none.
  menu[313] = "Page";
  menu[233] = "on its way";
  struct Case {
    const char* what;
    uint16_t count;
    std::string pending;
    uint8_t serving;
    bool busy;
    const char* state;
    const char* countText;
  };
  // 0xFF is no valid memory number, so no record is looked at. The last two cases differ only in
  // the idle flag: the memory still names page 123, but once it is idle the page counts as on
  // show.
  const Case cases[] = {
      {"shown, 10 subpages", 10, "", 0xFF, false, "state 0", "Subpages 10"},
      {"shown, 1 subpage", 1, "", 0xFF, false, "state 0", "Subpages 1"},
      {"waited for", 1, "123", 0xFF, false, "on its way", "Subpages 1"},
      {"collected in page memory 2", 12, "---", 2, true, "on its way", "Subpages 12"},
      {"page memory 2 done", 12, "---", 2, false, "state 0", "Subpages 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p().driver.PageStatus = 0;
    p().driver.SubpageCount = c.count;
    p().acquisition.PendingPage = c.pending;
    p().acquisition.ServingMemory = c.serving;
    for (auto& r : p().acquisition.records) {
      r.idle = true;
      r.requestedPage.clear();
    }
    if (c.serving < kAcquisitionMemories) {
      p().acquisition.records[c.serving].idle = !c.busy;
      p().acquisition.records[c.serving].requestedPage = "123";
    }
    UpdateStatusWindow(p());
    EXPECT_NE(Text(45, 21, 33).find(c.state), std::string::npos) << Text(45, 21, 33);
    const std::string row3 = Text(45, 23, 33);
    // The blank after the count keeps "Subpages 1" from matching "Subpages 12".
    EXPECT_NE(row3.find(std::string(c.countText) + " "), std::string::npos) << row3;
  }
}

}  // namespace
}  // namespace miralux
