#include "program/ui/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "program/ui/screen.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

using testing::UiFixture;

struct Rect {
  int x, y, width, height;
  bool Contains(int cx, int cy) const {
    return cx >= x && cx < x + width && cy >= y && cy < y + height;
  }
};

class WindowTest : public UiFixture {};

TEST_F(WindowTest, ShadowGeometry) {
  struct Case {
    const char* name;
    int x, y, width, height;
    int8_t shadow;
    Rect save;
    std::vector<Rect> shadowCells;
  };
  const Case cases[] = {
      {"left shadow at x=1", 1, 5, 10, 4, 2, {1, 5, 10, 5}, {{1, 9, 8, 1}}},
      {"left shadow at x=2", 2, 5, 10, 4, 2, {1, 5, 11, 5}, {{1, 9, 9, 1}, {1, 6, 1, 4}}},
      {"left shadow at x=10", 10, 5, 10, 4, 2, {8, 5, 12, 5}, {{8, 9, 10, 1}, {8, 6, 2, 4}}},
      {"left shadow, bottom row 25", 10, 22, 10, 4, 2, {8, 22, 12, 4}, {{8, 23, 2, 3}}},
      {"right shadow", 10, 5, 10, 4, 1, {10, 5, 12, 5}, {{12, 9, 10, 1}, {20, 6, 2, 4}}},
      {"right shadow at the right edge",
       70,
       5,
       10,
       4,
       1,
       {70, 5, 11, 5},
       {{72, 9, 9, 1}, {80, 6, 1, 4}}},
      {"right shadow, window ends in column 80", 71, 5, 10, 4, 1, {71, 5, 10, 5}, {{73, 9, 8, 1}}},
      {"no shadow", 10, 5, 10, 4, 0, {10, 5, 10, 4}, {}},
      {"negative shadow kind", 10, 5, 10, 4, -1, {10, 5, 10, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    const std::vector<uint8_t> before = ScreenMemory(4000);
    WindowHandle w = OpenWindow(p(), c.x, c.y, c.width, c.height, 14, 1, c.shadow, 0);
    ASSERT_NE(w, 0);
    const WindowRecord* r = FindWindow(p(), w);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::make_tuple(r->saveX, r->saveY, r->saveWidth, r->saveHeight),
              std::make_tuple(c.save.x, c.save.y, c.save.width, c.save.height));
    const Rect window{c.x, c.y, c.width, c.height};
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        const size_t at = ((y - 1) * 80 + x - 1) * 2;
        bool shadowed = false;
        for (const Rect& s : c.shadowCells) shadowed |= s.Contains(x, y);
        if (window.Contains(x, y)) {
          ASSERT_EQ(CharAt(x, y), ' ') << x << "," << y;
          ASSERT_EQ(AttrAt(x, y), 0x1E) << x << "," << y;
        } else if (shadowed) {
          ASSERT_EQ(CharAt(x, y), before[at]) << x << "," << y;
          ASSERT_EQ(AttrAt(x, y), 0x07) << x << "," << y;
        } else {
          ASSERT_EQ(CharAt(x, y), before[at]) << x << "," << y;
          ASSERT_EQ(AttrAt(x, y), before[at + 1]) << x << "," << y;
        }
      }
    }
    CloseWindow(p(), w);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(ScreenMemory(4000), before);
  }
}

TEST_F(WindowTest, NestedWindowsRestoreExactly) {
  struct Open {
    int x, y, width, height;
    uint8_t fg, bg;
    int8_t shadow;
    uint8_t frame;
  };
  const std::vector<std::vector<Open>> stacks = {
      {{10, 5, 30, 10, 14, 1, 2, 2}, {20, 8, 20, 6, 15, 4, 2, 11}, {1, 1, 80, 25, 0, 7, 0, 0}},
      {{1, 20, 12, 6, 15, 3, 2, 1}, {2, 19, 12, 7, 0, 2, 1, 9}, {70, 1, 11, 25, 1, 6, 1, 5}},
      {{5, 5, 3, 3, 15, 0, 2, 6}, {6, 6, 1, 1, 15, 0, 2, 3}, {7, 7, 0, 0, 15, 0, 2, 4}},
      // Beyond the visible page: the restore must cover screen memory too.
      {{41, 26, 33, 18, 14, 1, 2, 9}, {10, 10, 20, 20, 15, 1, 1, 2}},
  };
  for (size_t s = 0; s < stacks.size(); ++s) {
    SCOPED_TRACE("stack " + std::to_string(s));
    PaintPattern();
    std::vector<std::vector<uint8_t>> snapshots;
    std::vector<WindowHandle> handles;
    for (const Open& o : stacks[s]) {
      snapshots.push_back(ScreenMemory());
      handles.push_back(
          OpenWindow(p(), o.x, o.y, o.width, o.height, o.fg, o.bg, o.shadow, o.frame));
      // Text that fits inside the frame (a longer one may run out of it).
      WriteInWindow(p(), handles.back(), 1, 1,
                    std::string("some text that runs on").substr(0, std::max(0, o.width - 2)));
      ASSERT_NE(handles.back(), 0);
    }
    while (!handles.empty()) {
      CloseWindow(p(), handles.back());
      handles.pop_back();
      ASSERT_EQ(ScreenMemory(), snapshots.back()) << "after closing window " << handles.size();
      snapshots.pop_back();
    }
  }
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(WindowTest, WindowBelowTheVisiblePageLeavesTheScreenAlone) {
  SetScreenMode(p(), 1, 15, 0);
  PaintPattern();
  const std::vector<uint8_t> visible = ScreenMemory(40 * 25 * 2);
  const std::vector<uint8_t> all = ScreenMemory();
  WindowHandle w = OpenWindow(p(), 5, 26, 20, 4, 14, 1, 2, 2);
  ASSERT_NE(w, 0);
  WriteCenteredInWindow(p(), w, 1, "hidden");
  EXPECT_EQ(ScreenMemory(40 * 25 * 2), visible);
  // The frame is in memory behind the page: row 26 of a 40-column screen.
  EXPECT_EQ(m().Peek(0xB800, static_cast<uint16_t>((25 * 40 + 4) * 2)), 0xC9);
  CloseWindow(p(), w);
  EXPECT_EQ(ScreenMemory(), all);
}

TEST_F(WindowTest, FrameKinds) {
  struct Case {
    uint8_t kind;
    uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' '},       {1, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
      {2, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC}, {3, 0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
      {4, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE}, {5, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
      {6, '*', '*', '*', '*', '*', '*'},       {9, ' ', ' ', ' ', ' ', ' ', ' '},
      {15, ' ', ' ', ' ', ' ', ' ', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    WindowHandle w = OpenWindow(p(), 10, 5, 6, 4, 14, 1, 0, c.kind);
    EXPECT_EQ(CharAt(10, 5), c.topLeft);
    EXPECT_EQ(Cells(11, 5, 4), std::string(4, static_cast<char>(c.horizontal)));
    EXPECT_EQ(Cells(11, 8, 4), std::string(4, static_cast<char>(c.horizontal)));
    EXPECT_EQ(CharAt(15, 5), c.topRight);
    EXPECT_EQ(CharAt(10, 6), c.vertical);
    EXPECT_EQ(CharAt(15, 7), c.vertical);
    EXPECT_EQ(CharAt(10, 8), c.bottomLeft);
    EXPECT_EQ(CharAt(15, 8), c.bottomRight);
    EXPECT_EQ(Cells(11, 6, 4), "    ");
    const uint8_t frameAttr = c.kind >= 7 && c.kind <= 14 ? MakeAttr(14, c.kind - 7) : 0x1E;
    EXPECT_EQ(AttrAt(10, 5), frameAttr);
    EXPECT_EQ(AttrAt(15, 7), frameAttr);
    EXPECT_EQ(AttrAt(12, 8), frameAttr);
    EXPECT_EQ(AttrAt(12, 6), 0x1E);
    CloseWindow(p(), w);
  }
}

TEST_F(WindowTest, NarrowFrameDrawsOnlyItsCorners) {
  PaintPattern();
  const std::string rowBefore = Row(5);
  WindowHandle w = OpenWindow(p(), 10, 5, 2, 2, 15, 0, 0, 1);
  EXPECT_EQ(CharAt(10, 5), 0xDA);
  EXPECT_EQ(CharAt(11, 5), 0xBF);
  EXPECT_EQ(CharAt(10, 6), 0xC0);
  EXPECT_EQ(CharAt(11, 6), 0xD9);
  EXPECT_EQ(Row(5).substr(11), rowBefore.substr(11));
  EXPECT_EQ(Row(5).substr(0, 9), rowBefore.substr(0, 9));
  CloseWindow(p(), w);
  EXPECT_EQ(Row(5), rowBefore);
}

TEST_F(WindowTest, FrameTextPositions) {
  struct Case {
    int position;
    std::string text;
    int column;  // 0 = nothing written
    int row;
    std::string shown;
  };
  // Window 20 wide at column 11, rows 5..9.
  const Case cases[] = {
      {0, "Top", 12, 5, "Top"},
      {1, "Top", 19, 5, "Top"},
      {2, "Top", 27, 5, "Top"},
      {3, "Foot", 12, 9, "Foot"},
      {4, "Foot", 19, 9, "Foot"},
      {5, "Foot", 26, 9, "Foot"},
      {1, "123456789012345678", 12, 5, "123456789012345678"},
      {1, "A title far too long for the frame", 12, 5, "A title far too lo"},
      {0, "A title far too long for the frame", 12, 5, "A title far too lo"},
      {6, "Nowhere", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + c.text);
    WindowHandle w = OpenWindow(p(), 11, 5, 20, 5, 15, 1, 0, 2);
    const std::string top = Cells(11, 5, 20), bottom = Cells(11, 9, 20);
    WriteFrameText(p(), w, c.position, c.text);
    if (c.column == 0) {
      EXPECT_EQ(Cells(11, 5, 20), top);
      EXPECT_EQ(Cells(11, 9, 20), bottom);
    } else {
      EXPECT_EQ(Cells(c.column, c.row, c.shown.size()), c.shown);
      EXPECT_EQ(CharAt(11, c.row), c.row == 5 ? 0xC9 : 0xC8);
      EXPECT_EQ(CharAt(30, c.row), c.row == 5 ? 0xBB : 0xBC);
      EraseFrameText(p(), w, c.position);
      EXPECT_EQ(Cells(12, c.row, 18), std::string(18, '\xCD'));
    }
    CloseWindow(p(), w);
  }
}

TEST_F(WindowTest, RingFrameTextAndErase) {
  WindowHandle w = OpenWindow(p(), 11, 5, 20, 5, 15, 1, 0, 11);
  WriteFrameText(p(), w, 4, "Any key");
  EXPECT_EQ(Cells(17, 9, 7), "Any key");
  EXPECT_EQ(AttrAt(17, 9), MakeAttr(15, 4));
  EraseFrameText(p(), w, 4);
  EXPECT_EQ(Cells(11, 9, 20), std::string(20, ' '));
  EXPECT_EQ(AttrAt(17, 9), MakeAttr(15, 4));
  CloseWindow(p(), w);
}

TEST_F(WindowTest, ClearAndWriteInWindow) {
  WindowHandle w = OpenWindow(p(), 11, 5, 20, 5, 15, 1, 0, 2);
  WriteInWindow(p(), w, 1, 1, "Hello");
  WriteCenteredInWindow(p(), w, 2, "Mid");
  EXPECT_EQ(Cells(12, 6, 5), "Hello");
  EXPECT_EQ(Cells(19, 7, 3), "Mid");
  // Only width characters: the text may run over the right frame but no
  // further.
  WriteInWindow(p(), w, 1, 3, std::string(30, 'x'));
  EXPECT_EQ(Cells(12, 8, 20), std::string(20, 'x'));
  EXPECT_EQ(CharAt(32, 8), CharAt(32, 7));
  ClearWindowInterior(p(), w);
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(Cells(12, row, 18), std::string(18, ' '));
  EXPECT_EQ(CharAt(30, 8), 'x');  // the frame column stays as written
  EXPECT_EQ(CharAt(30, 7), 0xBA);
  ClearWindow(p(), w);
  EXPECT_EQ(CharAt(30, 8), 0xBA);
  EXPECT_EQ(Cells(12, 7, 18), std::string(18, ' '));
  CloseWindow(p(), w);
  WindowHandle none = 0;
  CloseWindow(p(), none);  // harmless
  EXPECT_EQ(none, 0);
}

TEST_F(WindowTest, SlotsAreTakenLowestFirstAndFreedOnClose) {
  WindowHandle a = OpenWindow(p(), 1, 1, 5, 5, 15, 0, 0, 0);
  WindowHandle b = OpenWindow(p(), 1, 1, 5, 5, 15, 0, 0, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  WindowHandle stale = a;
  CloseWindow(p(), a);
  CloseWindow(p(), stale);  // a free slot: harmless
  WindowHandle c = OpenWindow(p(), 1, 1, 5, 5, 15, 0, 0, 0);
  EXPECT_EQ(c, 1);
  CloseWindow(p(), c);
  CloseWindow(p(), b);
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(WindowTest, OutOfHeapEndsTheProgram) {
  m().heap().SetBudget(m().heap().used_bytes() + 100);
  try {
    OpenWindow(p(), 1, 1, 40, 10, 15, 0, 2, 2);
    FAIL() << "a window larger than the free heap opened";
  } catch (const pc::Terminated& t) {
    EXPECT_NE(t.code, 0);
  }
}

}  // namespace
}  // namespace miralux
