/*
 * Exercises menus on an emulated machine: how a list scrolls, what hot keys, Enter, Esc and global
 * keys answer, and what reaches the screen and the menu record. Type queues key presses and Then
 * queues a check between them; MenuSelect works through that script, so both must be queued before
 * the call and include a key that ends the selection. DefineList writes the line number into the
 * text, which lets the helpers read the scroll position off the screen. In the record the selected
 * line is top + cursor + 1.
 */
#include "program/ui/menus.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "program/ui/keys.h"
#include "program/ui/screen.h"
#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

// A list of 20 lines "Line 01".."Line 20" with hot keys a..t, shown at
// column 10, row 3 in a window 7 rows high (5 visible lines).
class MenuTest : public UiFixture {
 protected:
  // The frame takes columns 10 and 23 and rows 3 and 9, so text lies in columns 11 to 22 and rows
  // 4 to 8.
  static constexpr int kX = 10, kY = 3, kWidth = 12, kHeight = 7;
  static constexpr uint8_t kNormal = MakeAttr(14, 1), kHighlight = MakeAttr(0, 7);

  MenuHandle DefineList(int count = 20) {
    MenuHandle menu = DefineMenu(p(), kWidth, static_cast<uint16_t>(count), 1, 4, "Title", "Foot");
    for (int i = 1; i <= count; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "%c, Line %02d", 'a' + i - 1, i);
      SetMenuLine(p(), menu, static_cast<uint16_t>(i), text);
    }
    return menu;
  }
  void Show(MenuHandle menu, uint16_t line, uint16_t height = kHeight) {
    ShowMenu(p(), kX, kY, height, line, 14, 1, 0, 7, menu, 2, 2);
  }
  // Line number shown in visible row `row` (0-based), read off the screen.
  int ShownLine(int row) {
    const std::string text = Cells(kX + 1, kY + 1 + row, kWidth);
    return std::stoi(text.substr(6, 2));
  }
  // Looks at the first text column of the visible rows. The result is 0-based; -1 means no
  // highlight and would make ShownLine read the title row.
  int HighlightedRow() {
    int found = -1;
    for (int row = 0; row < kHeight - 2; ++row) {
      if (AttrAt(kX + 1, kY + 1 + row) == kHighlight) found = row;
    }
    return found;
  }
  bool UpMark() { return CharAt(kX, kY + 1) == 0x18 && CharAt(kX + kWidth + 1, kY + 1) == 0x18; }
  bool DownMark() {
    return CharAt(kX, kY + kHeight - 2) == 0x19 &&
           CharAt(kX + kWidth + 1, kY + kHeight - 2) == 0x19;
  }
};

TEST_F(MenuTest, Scrolling) {
  struct Case {
    const char* name;
    std::vector<uint16_t> moves;
    int firstShown;   // line in the first visible row before Enter
    int highlighted;  // line under the highlight before Enter
    bool up, down;    // scroll marks
  };
  const uint16_t D = keys::kDown, U = keys::kUp, PD = keys::kPgDn, PU = keys::kPgUp;
  const Case cases[] = {
      {"nothing", {}, 1, 1, false, true},
      {"Up on the first line", {U}, 1, 1, false, true},
      {"Down within the window", {D, D, D, D}, 1, 5, false, true},
      {"Down on the last visible row scrolls by one", {D, D, D, D, D}, 2, 6, true, true},
      {"Up on the first visible row scrolls back",
       {D, D, D, D, D, D, U, U, U, U, U, U},
       1,
       1,
       false,
       true},
      {"PgDn", {PD}, 6, 6, true, true},
      {"PgDn near the end shows the last page on its last line",
       {PD, PD, PD, PD},
       16,
       20,
       true,
       false},
      {"PgDn three times", {D, PD, PD, PD}, 16, 17, true, false},
      {"PgUp at the top", {D, D, PU}, 1, 1, false, true},
      {"PgUp with top - visible = 0 goes to the first line", {PD, D, PU}, 1, 1, false, true},
      {"PgUp further down keeps the cursor row", {PD, PD, D, D, PU}, 7, 9, true, true},
      {"End", {keys::kEnd}, 16, 20, true, false},
      {"Down at the end does nothing", {keys::kEnd, D, D}, 16, 20, true, false},
      {"Home", {keys::kEnd, keys::kHome}, 1, 1, false, true},
      {"grey cursor keys", {keys::kGreyDown, keys::kGreyDown, keys::kGreyUp}, 1, 2, false, true},
      {"keys that are not end keys go on",
       {keys::kTab, keys::kF1, keys::kEsc, D},
       1,
       2,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuHandle menu = DefineList();
    Show(menu, 1);
    for (uint16_t k : c.moves) Type({k});
    Then([&] {
      EXPECT_EQ(ShownLine(0), c.firstShown);
      ASSERT_GE(HighlightedRow(), 0);
      EXPECT_EQ(ShownLine(HighlightedRow()), c.highlighted);
      EXPECT_EQ(UpMark(), c.up);
      EXPECT_EQ(DownMark(), c.down);
      // Without an up arrow the plain frame character must be back, which catches an arrow left
      // behind after End and Home.
      if (!c.up) {
        EXPECT_EQ(CharAt(kX, kY + 1), 0xBA);
      }
    });
    Type({keys::kEnter});
    uint16_t line = 0;
    KeyCode key = 0;
    MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
    EXPECT_EQ(line, c.highlighted);
    EXPECT_EQ(key, kKeyEnter);
    EXPECT_TRUE(script_done());
    FreeMenu(p(), menu);
    EXPECT_EQ(menu, 0);
  }
  // The menus were freed while still shown, so FreeMenu has to give back what the open window held
  // too.
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(MenuTest, HotKeys) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int line;
    int top, cursor;
  };
  const Case cases[] = {
      {"lower case", {'c'}, 3, 0, 2},
      {"upper case", {'C'}, 3, 0, 2},
      {"a line above the visible ones becomes the first row",
       {keys::kPgDn, keys::kPgDn, 'b'},
       2,
       1,
       0},
      {"a line below the visible ones", {'h'}, 8, 7, 0},
      {"a line on the last page", {'t'}, 20, 15, 4},
      {"a key no line has does nothing", {'z', '1', keys::kDown, keys::kEnter}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuHandle menu = DefineList();
    Show(menu, 1);
    for (uint16_t k : c.keys) Type({k});
    uint16_t line = 0;
    KeyCode key = 0;
    MenuSelect(p(), menu, KeySet{kKeyEnter, kKeyEsc}, line, key);
    EXPECT_EQ(key, kKeyEnter);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(FindMenu(p(), menu)->top, c.top);
    EXPECT_EQ(FindMenu(p(), menu)->cursor, c.cursor);
    FreeMenu(p(), menu);
  }
}

TEST_F(MenuTest, HotKeyInABrowseListOnlyMovesTheHighlight) {
  MenuHandle menu = DefineList();
  Show(menu, 4);  // initialTop 3
  Type({keys::kPgDn, keys::kPgDn, 'b'});
  Then([&] {
    EXPECT_EQ(ShownLine(0), 2);
    EXPECT_EQ(ShownLine(HighlightedRow()), 2);
    EXPECT_TRUE(UpMark());
  });
  Type({keys::kEsc});
  uint16_t line = 99;
  KeyCode key = 0;
  MenuSelect(p(), menu, KeySet{kKeyEsc}, line, key);
  EXPECT_EQ(key, kKeyEsc);
  EXPECT_EQ(line, 4);  // Esc answers the line the menu was shown with
  FreeMenu(p(), menu);
}

TEST_F(MenuTest, EscAnswersTheInitialLine) {
  struct Case {
    KeySet endKeys;
    std::vector<uint16_t> keys;
    int line;
    KeyCode key;
  };
  const Case cases[] = {
      {KeySet{kKeyEnter, kKeyEsc}, {keys::kDown, keys::kDown, keys::kEsc}, 7, kKeyEsc},
      {KeySet{kKeyEnter, kKeyEsc}, {keys::kEnd, keys::kEsc}, 7, kKeyEsc},
      // Without Esc among the end keys, Esc neither ends nor sets the line.
      {KeySet{kKeyEnter}, {keys::kEsc, keys::kDown, keys::kEnter}, 8, kKeyEnter},
      // A selection ended by a key that sets no line leaves the variable.
      {KeySet{kKeyEnter, kKeyTab}, {keys::kDown, keys::kTab}, 555, kKeyTab},
  };
  for (const Case& c : cases) {
    MenuHandle menu = DefineList();
    Show(menu, 7);
    for (uint16_t k : c.keys) Type({k});
    uint16_t line = 555;
    KeyCode key = 0;
    MenuSelect(p(), menu, c.endKeys, line, key);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(key, c.key);
    FreeMenu(p(), menu);
  }
}

// A global key ends the selection with kKeyGlobal, answers the highlighted line and is recorded in
// LastGlobalKey. The menu's own hot keys come before it.
TEST_F(MenuTest, GlobalKeys) {
  SetGlobalKeys(p(), "1,2,3,4,5,6,7,8");
  struct Case {
    const char* name;
    KeySet endKeys;
    std::vector<uint16_t> keys;
    int line;
    KeyCode key;
    int lastGlobal;
  };
  const KeySet withGlobal{kKeyEnter, kKeyEsc, kKeyGlobal};
  const Case cases[] = {
      {"a digit no line has ends with 50", withGlobal, {keys::kDown, '3'}, 2, kKeyGlobal, 3},
      {"a menu hot key wins over a global key", withGlobal, {'5'}, 12, kKeyEnter, 0},
      {"global keys only where 50 is an end key",
       KeySet{kKeyEnter, kKeyEsc},
       {'3', keys::kEnter},
       1,
       kKeyEnter,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuHandle menu = DefineList();
    SetMenuLine(p(), menu, 12, "5,Line 12");
    Show(menu, 1);
    for (uint16_t k : c.keys) Type({k});
    uint16_t line = 0;
    KeyCode key = 0;
    // The first case leaves 3 here; without the reset the later cases could not tell that no
    // global key was taken.
    p().ui.LastGlobalKey = 0;
    MenuSelect(p(), menu, c.endKeys, line, key);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(p().ui.LastGlobalKey, c.lastGlobal);
    FreeMenu(p(), menu);
  }
  FreeGlobalKeys(p());
}

TEST_F(MenuTest, ShowingTheHighlightedLineAgainKeepsTheScrollPosition) {
  MenuHandle menu = DefineList();
  Show(menu, 7);
  EXPECT_EQ(FindMenu(p(), menu)->initialTop, 6);
  Type({keys::kDown, keys::kDown, keys::kEnter});
  uint16_t line = 0;
  KeyCode key = 0;
  MenuSelect(p(), menu, KeySet{kKeyEnter, kKeyEsc}, line, key);
  ASSERT_EQ(line, 9);
  HideMenu(p(), menu);
  Show(menu, line);
  EXPECT_EQ(FindMenu(p(), menu)->initialTop, 6);
  EXPECT_EQ(FindMenu(p(), menu)->top, 6);
  Type({keys::kEsc});
  MenuSelect(p(), menu, KeySet{kKeyEnter, kKeyEsc}, line, key);
  EXPECT_EQ(line, 7);
  // Another line moves the list and records the new start.
  HideMenu(p(), menu);
  // initialTop takes the requested line, 18 - 1 = 17, while top is held at 20 - 5 = 15 to keep the
  // last page full; cursor 2 makes up the difference.
  Show(menu, 18);
  EXPECT_EQ(FindMenu(p(), menu)->initialTop, 17);
  EXPECT_EQ(FindMenu(p(), menu)->top, 15);
  EXPECT_EQ(FindMenu(p(), menu)->cursor, 2);
  FreeMenu(p(), menu);
}

TEST_F(MenuTest, AListThatFitsHasNoScrollMarks) {
  MenuHandle menu = DefineList(3);
  Show(menu, 1, 0);
  EXPECT_EQ(FindWindow(p(), FindMenu(p(), menu)->windowHandle)->height, 5);
  Type({keys::kUp});
  Then([&] {
    EXPECT_EQ(CharAt(kX, kY + 1), 0xBA);
    EXPECT_EQ(CharAt(kX, kY + 3), 0xBA);
    EXPECT_EQ(Cells(kX + 1, kY + 1, kWidth), " Line 01    ");
    EXPECT_EQ(Cells(kX + 1, kY + 3, kWidth), " Line 03    ");
    // The literal is cut before Foot because a hex escape swallows the hex digits that follow it,
    // and F is one. Four frame characters on either side centre the footer in 12 columns.
    EXPECT_EQ(Cells(kX + 1, kY + 4, kWidth),
              "\xCD\xCD\xCD\xCD"
              "Foot\xCD\xCD\xCD\xCD");
  });
  Type({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  uint16_t line = 0;
  KeyCode key = 0;
  MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
  EXPECT_EQ(line, 3);
  // Height 1 counts as "more than needed": the window fits the lines.
  HideMenu(p(), menu);
  Show(menu, 1, 1);
  EXPECT_EQ(FindMenu(p(), menu)->visible, 3);
  FreeMenu(p(), menu);
}

TEST_F(MenuTest, TitleFooterAndHighlightOnScreen) {
  MenuHandle menu = DefineList();
  Show(menu, 2);
  Type({keys::kEnter});
  uint16_t line = 0;
  KeyCode key = 0;
  Then([&] {
    EXPECT_EQ(Cells(kX + 3, kY, 7), "\xCDTitle\xCD");
    EXPECT_EQ(Cells(kX + 5, kY + kHeight - 1, 4), "Foot");
    // Line 2 was asked for: it is the first row, highlighted over the width.
    EXPECT_EQ(ShownLine(0), 2);
    EXPECT_EQ(AttrAt(kX + 1, kY + 1), kHighlight);
    EXPECT_EQ(AttrAt(kX + kWidth, kY + 1), kHighlight);
    EXPECT_EQ(AttrAt(kX, kY + 1), kNormal);
    EXPECT_EQ(AttrAt(kX + kWidth + 1, kY + 1), kNormal);
    EXPECT_EQ(AttrAt(kX + 1, kY + 2), kNormal);
  });
  Type({keys::kEnter});
  MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
  MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
  EXPECT_EQ(line, 2);
  FreeMenu(p(), menu);
}

TEST_F(MenuTest, SetMenuCursorClampsToTheList) {
  struct Case {
    uint16_t line;
    int top, cursor;
  };
  // Start: top 5, cursor 0 (line 6 first).
  const Case cases[] = {{0, 0, 0},  {1, 0, 0},  {6, 5, 0},   {8, 5, 2},
                        {10, 5, 4}, {11, 6, 4}, {99, 15, 4}, {20, 15, 4}};
  for (const Case& c : cases) {
    MenuHandle menu = DefineList();
    Show(menu, 6);
    SetMenuCursor(p(), menu, c.line);
    EXPECT_EQ(FindMenu(p(), menu)->top, c.top) << c.line;
    EXPECT_EQ(FindMenu(p(), menu)->cursor, c.cursor) << c.line;
    FreeMenu(p(), menu);
  }
}

// The part before the first comma is the key name, read without regard to blanks or case; the rest
// is the text, cut or padded to the width of 8. Later commas stay in the text.
TEST_F(MenuTest, MenuLines) {
  MenuHandle menu = DefineMenu(p(), 8, 5, 1, 4, "", "");
  SetMenuLine(p(), menu, 1, " f 1 ,Help text that is long");
  SetMenuLine(p(), menu, 2, "x");
  SetMenuLine(p(), menu, 3, "CLE,Right");
  SetMenuLine(p(), menu, 4, ",a,b");
  SetMenuLine(p(), menu, 9, "z,outside");  // ignored
  const MenuRecord* r = FindMenu(p(), menu);
  EXPECT_EQ(MenuLineText(*r, 1), "Help tex");
  // Keys without a character are stored with their scan code in the high byte: 0x3B is F1, 0x4D
  // the right arrow.
  EXPECT_EQ(r->hotKeys[0], 0x3B00);
  EXPECT_EQ(MenuLineText(*r, 2), "        ");  // no comma: all key name
  EXPECT_EQ(r->hotKeys[1], 'X');
  EXPECT_EQ(MenuLineText(*r, 3), "Right   ");
  EXPECT_EQ(r->hotKeys[2], 0x4D00);
  EXPECT_EQ(MenuLineText(*r, 4), "a,b     ");
  EXPECT_EQ(r->hotKeys[3], 0);
  EXPECT_EQ(MenuLineText(*r, 5), "        ");
  // Extended hot keys: F1 and the right arrow choose their lines.
  Show(menu, 1);
  Type({keys::kRight});
  uint16_t line = 0;
  KeyCode key = 0;
  MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
  EXPECT_EQ(line, 3);
  Type({keys::kF1});
  MenuSelect(p(), menu, KeySet{kKeyEnter}, line, key);
  EXPECT_EQ(line, 1);
  FreeMenu(p(), menu);
}

TEST_F(MenuTest, MenuFromTheTextTable) {
  p().ui.MenuTexts[40] = " Pages ";
  p().ui.MenuTexts[41] = "Esc";
  p().ui.MenuTexts[42] = "N,Next";
  p().ui.MenuTexts[43] = "P,Previous";
  MenuHandle menu = DefineMenuFromTable(p(), 10, 2, 40);
  const MenuRecord* r = FindMenu(p(), menu);
  EXPECT_EQ(r->title, " Pages ");
  EXPECT_EQ(r->footer, "Esc");
  EXPECT_EQ(MenuLineText(*r, 2), "Previous  ");
  EXPECT_EQ(r->hotKeys[1], 'P');
  FreeMenu(p(), menu);
}

// Column 45 and row 26 lie outside the 40 by 25 screen, and height 2 leaves room for the frame
// alone, so the selection has to track its line with no visible row.
TEST_F(MenuTest, HiddenMenuWithoutVisibleLinesStillSelects) {
  // The 40-column main menu: height 2, below the visible page.
  SetScreenMode(p(), 1, 15, 0);
  const std::vector<uint8_t> visible = ScreenMemory(2000);
  MenuHandle menu = DefineList(16);
  ShowMenu(p(), 45, 26, 2, 1, 14, 1, 0, 7, menu, 2, 9);
  struct Case {
    std::vector<uint16_t> keys;
    int line;
  };
  const Case cases[] = {
      {{keys::kDown, keys::kDown, keys::kEnter}, 3},
      {{keys::kEnd, keys::kEnter}, 16},
      {{keys::kEnd, keys::kDown, keys::kDown, keys::kEnter}, 16},
      {{keys::kHome, keys::kUp, keys::kEnter}, 1},
      {{'e'}, 5},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) Type({k});
    uint16_t line = 0;
    KeyCode key = 0;
    MenuSelect(p(), menu, KeySet{kKeyEnter, kKeyEsc}, line, key);
    EXPECT_EQ(line, c.line);
  }
  EXPECT_EQ(ScreenMemory(2000), visible);
  FreeMenu(p(), menu);
}

// Slot 5 was not defined here, so ShowMenu ends the program by throwing pc::Terminated, with code
// 0 where missing text files give 1.
TEST_F(MenuTest, UndefinedMenuIsAFatalToolkitError) {
  MenuHandle none = 5;
  Type({keys::kEnter});
  try {
    ShowMenu(p(), 1, 1, 0, 1, 15, 1, 0, 7, none, 2, 2);
    FAIL() << "ShowMenu returned";
  } catch (const pc::Terminated& t) {
    EXPECT_EQ(t.code, 0);
  }
}

}  // namespace
}  // namespace miralux
