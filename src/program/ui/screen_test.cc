/*
 * Checks the screen calls against the machine's memory, cursor and clock: text wrap and cut,
 * centring, rectangle fills, mode set-up and the cost of a key check. Most tests first set a mode
 * or paint a pattern so that the screen has known contents before the calls under test. Characters
 * and attributes are compared separately, because a fill must change one and leave the other
 * alone.
 */
#include "program/ui/screen.h"

#include <gtest/gtest.h>

#include "program/ui/keys.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

using testing::UiFixture;

class ScreenTest : public UiFixture {};

TEST_F(ScreenTest, WriteText) {
  struct Case {
    int x, y;
    size_t maxLength;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // row and its first 12 cells
  };
  const Case cases[] = {
      {3, 2, 0, "whole text", {{2, "  whole text"}}},
      {3, 2, 5, "whole text", {{2, "  whole     "}}},
      {3, 2, 20, "short", {{2, "  short     "}}},
      // Past the last column the text goes on at the start of the next row.
      {76, 2, 0, "abcdefgh", {{2, "            "}, {3, "fgh         "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Setting the mode anew blanks the page, so letters from the case before cannot show up where
    // spaces are expected.
    SetScreenMode(p(), 3, 7, 0);
    WriteText(p(), c.x, c.y, c.maxLength, 0x1F, c.text);
    for (const auto& [row, cells] : c.rows) EXPECT_EQ(Cells(1, row, 12), cells);
    EXPECT_EQ(AttrAt(c.x, c.y), 0x1F);
    // The cell left of the text still has the 7 on 0 from SetScreenMode, which shows that the
    // write starts no earlier than x.
    EXPECT_EQ(AttrAt(c.x - 1, c.y), 0x07);
  }
  // Uses the screen the last case left: columns 76 to 80 took five letters, and the other three
  // wrapped to row 3.
  EXPECT_EQ(Cells(76, 2, 5), "abcde");
}

TEST_F(ScreenTest, WriteCentered) {
  SetScreenMode(p(), 3, 7, 0);
  WriteCentered(p(), 10, 10, 1, 0x07, "abcd");             // 10 + 3
  WriteCentered(p(), 10, 10, 2, 0x07, "abcde");            // 10 + 2
  WriteCentered(p(), 10, 4, 3, 0x07, "longer than four");  // from x, whole text
  EXPECT_EQ(Cells(10, 1, 10), "   abcd   ");
  EXPECT_EQ(Cells(10, 2, 10), "  abcde   ");
  EXPECT_EQ(Cells(10, 3, 16), "longer than four");
}

TEST_F(ScreenTest, ZeroSizedRectanglesChangeNothing) {
  PaintPattern();
  const std::vector<uint8_t> before = ScreenMemory(4000);
  // The known start value lets the check of buffer[0] notice a save that wrote to it.
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    FillAttr(p(), 10, 10, w, h, 0x4F);
    FillChars(p(), 10, 10, w, h, 'Z');
    SaveRect(p(), 10, 10, w, h, buffer);
    RestoreRect(p(), 10, 10, w, h, buffer);
  }
  EXPECT_EQ(ScreenMemory(4000), before);
  EXPECT_EQ(buffer[0], 1);
}

TEST_F(ScreenTest, FillsTouchOnlyTheirByte) {
  PaintPattern();
  const std::string row = Row(5);
  // Covers columns 3 to 6, so the check at column 6 tests the last cell of the fill.
  FillAttr(p(), 3, 5, 4, 1, 0x4E);
  EXPECT_EQ(Row(5), row);
  EXPECT_EQ(AttrAt(6, 5), 0x4E);
  FillChars(p(), 3, 5, 4, 1, '#');
  EXPECT_EQ(Cells(3, 5, 4), "####");
  EXPECT_EQ(AttrAt(3, 5), 0x4E);
  EXPECT_EQ(GetAttr(p(), 3, 5), std::make_pair(uint8_t{14}, uint8_t{4}));
}

TEST_F(ScreenTest, ScreenModes) {
  SetScreenMode(p(), 1, 15, 1);
  EXPECT_EQ(GetVideoMode(p()), 1);
  EXPECT_EQ(p().ui.ScreenColumns, 40);
  EXPECT_EQ(p().ui.ScreenSegment, 0xB800);
  EXPECT_FALSE(m().CursorVisible());
  // 80 x 25 attribute cells from the start: the 40-column page and as much
  // again behind it, nothing further.
  EXPECT_EQ(m().Peek(0xB800, 1), 0x1F);
  // The last of the 2000 attributes lies at 1999 * 2 + 1 = 3999.
  EXPECT_EQ(m().Peek(0xB800, 3999), 0x1F);
  EXPECT_NE(m().Peek(0xB800, 4001), 0x1F);
  WriteText(p(), 1, 2, 0, 0x07, "x");
  EXPECT_EQ(m().ScreenChar(0, 1), 'x');  // row 2 starts 40 cells in

  SetScreenMode(p(), 3, 14, 0);
  EXPECT_EQ(p().ui.ScreenColumns, 80);
  EXPECT_EQ(AttrAt(80, 25), 0x0E);

  SetScreenMode(p(), 7, 7, 0);
  EXPECT_EQ(p().ui.ScreenSegment, 0xB000);
  WriteText(p(), 2, 1, 0, 0x07, "m");
  EXPECT_EQ(m().Peek(0xB000, 2), 'm');
  // Start-up takes the segment from the mode but always 80 columns.
  ToolkitInit(p());
  EXPECT_EQ(p().ui.ScreenSegment, 0xB000);
  SetScreenMode(p(), 1, 7, 0);
  ToolkitInit(p());
  EXPECT_EQ(p().ui.ScreenSegment, 0xB800);
  EXPECT_EQ(p().ui.ScreenColumns, 80);
}

TEST_F(ScreenTest, CursorCalls) {
  SetCursorShape(p(), 10, 11);
  SetCursorPos(p(), 5, 3);
  EXPECT_TRUE(m().CursorVisible());
  EXPECT_EQ(m().cursor_column(), 4);
  EXPECT_EQ(m().cursor_row(), 2);
  HideCursor(p());
  EXPECT_FALSE(m().CursorVisible());
}

TEST_F(ScreenTest, ReleaseTimeSliceOnEveryKeyCheck) {
  // Time comes from the machine's own clock; the first key check, made before the setting is
  // turned on, is the baseline.
  const uint64_t t0 = m().NowMicros();
  KeyAvailable(p());
  const uint64_t plain = m().NowMicros() - t0;
  p().settings.ReleaseTimeSlice = true;
  const uint64_t t1 = m().NowMicros();
  KeyAvailable(p());
  EXPECT_GT(m().NowMicros() - t1, plain);  // the slice given away costs time
}

}  // namespace
}  // namespace miralux
