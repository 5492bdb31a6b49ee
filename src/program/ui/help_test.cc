/*
 * Tests the help viewer, the help name stack and the no-help box against the characters and
 * attributes on the emulated screen. Keys and checks are queued with Type and Then before the call
 * under test, because ViewText does not return until it reads Esc. Each script therefore has to
 * end with a key that closes the window, and script_done confirms afterwards that the whole script
 * was used.
 */
#include "program/ui/help.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

// Help text shown at (5, 3): text area from column 6, row 4; frame columns
// 5 and 26 for a text 20 wide.
class HelpTest : public UiFixture {
 protected:
  static constexpr int kX = 5, kY = 3, kWidth = 20;

  MenuHandle DefineText(int count) {
    MenuHandle menu = DefineMenu(p(), kWidth, static_cast<uint16_t>(count), 1, 4, "Help", "Esc");
    for (int i = 1; i <= count; ++i) {
      char text[40];
      // Every line is a jump target named by a letter; line 11 is "K".
      std::snprintf(text, sizeof text, "%c,Line %02d", 'A' + i - 1, i);
      SetMenuLine(p(), menu, static_cast<uint16_t>(i), text);
    }
    return menu;
  }
  int ShownLine(int row) { return std::stoi(Cells(kX + 1, kY + 1 + row, kWidth).substr(5, 2)); }
  bool UpMark() { return CharAt(kX, kY + 1) == 0x18 && CharAt(kX + kWidth + 1, kY + 1) == 0x18; }
  // The last text row is kY + visible because the frame takes row kY: with 10 visible rows the
  // marks are on row 13.
  bool DownMark(int visible) {
    return CharAt(kX, kY + visible) == 0x19 && CharAt(kX + kWidth + 1, kY + visible) == 0x19;
  }
};

TEST_F(HelpTest, ThirtyLinesInTwelveRows) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int first;
    bool up, down;
  };
  const uint16_t D = keys::kDown, U = keys::kUp, PD = keys::kPgDn, PU = keys::kPgUp;
  const Case cases[] = {
      {"start", {}, 1, false, true},
      {"Up at the start", {U}, 1, false, true},
      {"Down", {D}, 2, true, true},
      {"End", {keys::kEnd}, 21, true, false},
      {"Down at the end", {keys::kEnd, D, D}, 21, true, false},
      {"Home", {keys::kEnd, keys::kHome}, 1, false, true},
      {"PgDn", {PD}, 11, true, true},
      {"PgDn past the end", {PD, PD, PD, PD}, 21, true, false},
      {"PgUp from line 11", {PD, PU}, 1, false, true},
      {"PgUp from line 21", {PD, PD, PU}, 12, true, true},
      {"jump key", {'k'}, 11, true, true},
      {"jump key near the end", {'Z'}, 21, true, false},
      {"Enter and F1 do nothing", {keys::kEnter, keys::kF1, keys::kTab}, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuHandle menu = DefineText(30);
    for (uint16_t k : c.keys) Type({k});
    Then([&] {
      for (int row = 0; row < 10; ++row) EXPECT_EQ(ShownLine(row), c.first + row);
      EXPECT_EQ(UpMark(), c.up);
      EXPECT_EQ(DownMark(10), c.down);
      // Without an up mark the cell must show the double side line of frame 2 again.
      if (!c.up) {
        EXPECT_EQ(CharAt(kX, kY + 1), 0xBA);
      }
      EXPECT_EQ(CharAt(kX, kY + 11), 0xC8);  // window 12 rows high
      EXPECT_EQ(AttrAt(kX + 1, kY + 1), MakeAttr(0, 3));
    });
    Type({keys::kEsc});
    // 4000 bytes are a full 80 by 25 text screen with a character and an attribute per cell, so
    // the comparison after the call shows that closing the window restores everything beneath it.
    const std::vector<uint8_t> before = ScreenMemory(4000);
    ViewText(p(), menu, kX, kY, 12, 0, 3, 2, 2);
    EXPECT_EQ(ScreenMemory(4000), before);
    EXPECT_TRUE(script_done());
    FreeMenu(p(), menu);
  }
}

// Five lines in a height of 12 shrink the window to 7 rows. count - visible is then 0, so every
// scroll or jump is clamped back to the first line.
TEST_F(HelpTest, TextThatFitsIgnoresScrolling) {
  MenuHandle menu = DefineText(5);
  Type({keys::kDown, keys::kEnd, keys::kPgDn, 'C'});
  Then([&] {
    for (int row = 0; row < 5; ++row) EXPECT_EQ(ShownLine(row), 1 + row);
    EXPECT_EQ(CharAt(kX, kY + 1), 0xBA);
    EXPECT_EQ(CharAt(kX, kY + 5), 0xBA);
    EXPECT_EQ(CharAt(kX, kY + 6), 0xC8);  // as high as the text needs
  });
  Type({keys::kEsc});
  ViewText(p(), menu, kX, kY, 12, 0, 3, 2, 2);
  EXPECT_TRUE(script_done());
  FreeMenu(p(), menu);
}

// With no lines the window is two rows high, just the top and bottom border. Scroll marks must
// stay away here, or they would overwrite the corners checked below.
TEST_F(HelpTest, EmptyTextShowsAnEmptyFrame) {
  MenuHandle menu = DefineMenu(p(), 10, 0, 1, 4, "Only a title", "and a footer");
  Then([&] {
    EXPECT_EQ(CharAt(kX, kY), 0xC9);
    EXPECT_EQ(CharAt(kX, kY + 1), 0xC8);
    EXPECT_EQ(CharAt(kX + 11, kY + 1), 0xBC);
  });
  Type({keys::kDown, keys::kEnd, keys::kEsc});
  ViewText(p(), menu, kX, kY, 0, 0, 3, 2, 2);
  EXPECT_TRUE(script_done());
  FreeMenu(p(), menu);
}

// No menu is defined, so FindMenu gives null for handle 3 and ViewText must end the program
// through FatalToolkitError, seen here as a Terminated exception.
TEST_F(HelpTest, UndefinedMenuIsFatal) {
  Type({keys::kEnter});
  try {
    ViewText(p(), 3, kX, kY, 0, 0, 3, 2, 2);
    FAIL() << "ViewText returned";
  } catch (const pc::Terminated& t) {
    EXPECT_EQ(t.code, 0);
  }
}

TEST_F(HelpTest, HelpStack) {
  PushHelp(p(), "Haupt.hel");
  EXPECT_EQ(p().ui.HelpDepth, 1);
  for (int i = 2; i <= 16; ++i) PushHelp(p(), "File" + std::to_string(i) + ".hel");
  EXPECT_EQ(p().ui.HelpStack[15], "File16.hel");
  PushHelp(p(), "Ignored.hel");  // a 17th name is ignored ...
  EXPECT_EQ(p().ui.HelpDepth, 16);
  PopHelp(p());  // ... and the pop that follows removes the 16th
  EXPECT_EQ(p().ui.HelpDepth, 15);
  EXPECT_EQ(p().ui.HelpStack[14], "File15.hel");
  // More pops than names: the depth must stop at 0 instead of wrapping.
  for (int i = 0; i < 20; ++i) PopHelp(p());
  EXPECT_EQ(p().ui.HelpDepth, 0);
  PushHelp(p(), "AVeryLongHelpFileName.hel");
  EXPECT_EQ(p().ui.HelpStack[0], "AVeryLongHelpFileNam");
}

TEST_F(HelpTest, NoHelpBox) {
  Then([&] {
    // At (x + 20, y + height div 2) = (23, 12).
    EXPECT_EQ(CharAt(23, 12), 0xC9);
    EXPECT_EQ(AttrAt(24, 13), MakeAttr(15, 4));
    const std::string text = WindowText(p(), 13);
    // Searching for an empty string always succeeds, so without this check the search below could
    // pass without proving anything.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(Row(14).find(text), std::string::npos);
  });
  Type({keys::kEsc});
  ShowHelp(p(), 3, 2, 21);
  EXPECT_TRUE(script_done());
}

}  // namespace
}  // namespace miralux
