/*
 * Draws hand-made page images on the text screen of an emulated PC and reads characters and
 * attributes back from its cells. The fixture owns the images and hands them to the program as
 * work images and subpage store, so a test edits bytes, calls RenderPage or ShowPage and looks at
 * the screen. Where the extent of the drawing matters, the screen is first filled with a marker
 * that a stray cell would overwrite. The random images check only rules that hold for any content.
 */
#include "program/display/render_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "pc/machine.h"
#include "program/display/display_test_support.h"
#include "program/display/national_glyphs.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux {
namespace {

// Attribute byte: foreground in bits 0..3, background in bits 4..6, blink in bit 7, so 0x8F is
// blinking bright white on black.
struct Cell {
  uint8_t ch;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};

// Used by GoogleTest to print a failed comparison. The int casts keep the bytes from being printed
// as characters.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
  return os << "(0x" << std::hex << int(c.ch) << ", 0x" << int(c.attr) << ")" << std::dec;
}

class RenderPageTest : public testing::ScreenProgramTest {
 protected:
  // The vectors get their full size before data() is taken; a later resize could move the images
  // away from under the stores. All bytes start as blanks, so a test sets only the bytes it is
  // about.
  RenderPageTest() {
    work_.resize(4);
    subpages_.resize(24);
    for (auto& image : work_) image.fill(0x20);
    for (auto& image : subpages_) image.fill(0x20);
    p_->acquisition.WorkImages = PageStore(work_.data(), 4);
    p_->acquisition.SubpageStore = PageStore(subpages_.data(), 24);
    p_->ui.MenuTexts[310] = "Unterseite";
  }

  PageImage& work0() { return work_[0]; }

  static void SetRow(PageImage& image, int row, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) image[row * 40 + i] = bytes[i];
  }
  // 1-based column and row, like the screen operations.
  Cell At(int x, int y) { return {ScreenCharAt(p(), x, y), ScreenAttrAt(p(), x, y)}; }
  // The 80x25 text screen as it lies in memory, character and attribute in turn, 4000 bytes.
  std::vector<uint8_t> ScreenBytes() {
    std::vector<uint8_t> bytes(80 * 25 * 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = machine_->Peek(0xB800, uint16_t(i));
    return bytes;
  }

  std::vector<PageImage> work_, subpages_;
};

TEST_F(RenderPageTest, SpacingAttributes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    bool font;
    bool conceal;
    std::vector<Cell> cells;
  };
  // A colour code already colours its own cell. Trace of the case with two new backgrounds: 0x14
  // sets blue (0x01), 0x1D copies it to the background (0x11), 0x02 makes the foreground green
  // (0x12), 0x1D copies again (0x22). In the parity case 0x81 has two bits set and becomes a
  // space, 0x83 has three and acts as 0x03, yellow; 0x41 also has two, but its top bit is clear
  // and it shows as 'A'.
  const Case cases[] = {
      {"hold cell shows the held space first",
       {0x17, 0x1E, 0x7F},
       true,
       true,
       {{' ', 0x0F}, {' ', 0x0F}, {0xF7, 0x0F}}},
      {"held glyph repeats until an alpha colour",
       {0x17, 0x7F, 0x1E, 0x11, 0x01},
       true,
       true,
       {{' ', 0x0F}, {0xF7, 0x0F}, {0xF7, 0x0F}, {0xF7, 0x04}, {' ', 0x04}}},
      {"release ends the hold in its own cell",
       {0x17, 0x7F, 0x1E, 0x1F},
       true,
       true,
       {{' ', 0x0F}, {0xF7, 0x0F}, {0xF7, 0x0F}, {' ', 0x0F}}},
      {"codes without meaning keep the held glyph",
       {0x17, 0x7F, 0x1E, 0x19, 0x0C},
       true,
       true,
       {{' ', 0x0F}, {0xF7, 0x0F}, {0xF7, 0x0F}, {0xF7, 0x0F}, {0xF7, 0x0F}}},
      {"only a mosaic is held, not a letter in a mosaic run",
       {0x17, 0x41, 0x1E},
       true,
       true,
       {{' ', 0x0F}, {'A', 0x0F}, {' ', 0x0F}}},
      {"a held mosaic survives letters after it",
       {0x17, 0x7F, 0x41, 0x1E},
       true,
       true,
       {{' ', 0x0F}, {0xF7, 0x0F}, {'A', 0x0F}, {0xF7, 0x0F}}},
      {"a switch to text and back drops the held mosaic",
       {0x17, 0x7F, 0x07, 0x41, 0x17, 0x1E},
       true,
       true,
       {{' ', 0x0F}, {0xF7, 0x0F}, {' ', 0x0F}, {'A', 0x0F}, {' ', 0x0F}, {' ', 0x0F}}},
      {"a full block without the font", {0x17, 0x7F}, false, true, {{' ', 0x0F}, {0xDB, 0x0F}}},
      {"yellow is bright yellow", {0x03, 0x41}, true, true, {{' ', 0x0E}, {'A', 0x0E}}},
      {"new background twice takes the current foreground each time",
       {0x14, 0x1D, 0x02, 0x1D},
       true,
       true,
       {{' ', 0x01}, {' ', 0x11}, {' ', 0x12}, {' ', 0x22}}},
      {"flash sets blink, black background keeps it",
       {0x08, 0x1C, 0x41},
       true,
       true,
       {{' ', 0x8F}, {' ', 0x8F}, {'A', 0x8F}}},
      {"colour codes keep flashing, steady stops it",
       {0x08, 0x01, 0x41, 0x09, 0x42},
       true,
       true,
       {{' ', 0x8F}, {' ', 0x84}, {'A', 0x84}, {' ', 0x04}, {'B', 0x04}}},
      {"concealed text is black on black",
       {0x01, 0x18, 0x41},
       true,
       true,
       {{' ', 0x04}, {' ', 0x00}, {'A', 0x00}}},
      {"revealed text keeps its colour",
       {0x01, 0x18, 0x41},
       true,
       false,
       {{' ', 0x04}, {' ', 0x04}, {'A', 0x04}}},
      {"conceal lasts until the next colour code",
       {0x01, 0x18, 0x41, 0x02, 0x42},
       true,
       true,
       {{' ', 0x04}, {' ', 0x00}, {'A', 0x00}, {' ', 0x02}, {'B', 0x02}}},
      {"conceal on a background",
       {0x04, 0x1D, 0x03, 0x18, 0x41},
       true,
       true,
       {{' ', 0x01}, {' ', 0x11}, {' ', 0x1E}, {' ', 0x11}, {'A', 0x11}}},
      {"a row starts bright white", {0x41}, true, true, {{'A', 0x0F}}},
      {"white colour code gives the same white as a row's start",
       {0x07, 0x41},
       true,
       true,
       {{' ', 0x0F}, {'A', 0x0F}}},
      {"umlaut outside mosaic mode", {0x5B}, true, true, {{0x8E, 0x0F}}},
      {"0x40..0x5F are no mosaics", {0x17, 0x5B}, true, true, {{' ', 0x0F}, {0x8E, 0x0F}}},
      {"mosaic with the font", {0x17, 0x3F}, true, true, {{' ', 0x0F}, {0xA4, 0x0F}}},
      {"mosaic without the font", {0x17, 0x3F}, false, true, {{' ', 0x0F}, {' ', 0x0F}}},
      {"mosaic 0x60 is no degree sign",
       {0x60, 0x17, 0x60},
       true,
       true,
       {{0xF8, 0x0F}, {' ', 0x0F}, {0xA5, 0x0F}}},
      {"even parity is a space, odd parity acts as its 7-bit code",
       {0x81, 0x83, 0x41, 0xC1},
       true,
       true,
       {{' ', 0x0F}, {' ', 0x0E}, {'A', 0x0E}, {'A', 0x0E}}},
      {"section sign", {0x40}, true, true, {{0x15, 0x0F}}},
  };
  // A row full of state before each case row: every row must start afresh.
  const std::vector<uint8_t> busy_row = {0x08, 0x15, 0x1D, 0x01, 0x18, 0x17, 0x7F, 0x1E, 0x41};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears codes left by a longer row of the case before.
    work0().fill(0x20);
    SetRow(work0(), 4, busy_row);
    SetRow(work0(), 5, c.row);
    p().settings.UseVgaFont = c.font;
    p().display.ConcealActive = c.conceal;
    RenderPage(p(), 0);
    for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(At(int(i) + 1, 6), c.cells[i]) << i;
  }
}

TEST_F(RenderPageTest, PageFillsLeftHalfOnlyAndStatusLineShowsSubcode) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) PutCell(p(), x, y, 'x', 0x1E);
  // 960 bytes are the 24 rows of 40. The last one is 'A' + 23 = 'X', which differs from the
  // lower-case marker.
  for (int i = 0; i < 960; ++i) work0()[i] = uint8_t('A' + i % 26);
  // S1..S4 = F, 7, F, 3 with the error flag and other high bits set.
  work0()[1002] = 0x1F;
  // S2 keeps three bits, so 0x0F gives 7; S4 keeps two, so 0xF3 gives 3. The text runs from S4
  // down to S1, hence 3F7F.
  work0()[1003] = 0x0F;
  work0()[1004] = 0xFF;
  work0()[1005] = 0xF3;
  RenderPage(p(), 0);
  EXPECT_EQ(At(1, 1), (Cell{'A', 0x0F}));
  EXPECT_EQ(At(40, 24), (Cell{uint8_t('A' + 959 % 26), 0x0F}));
  EXPECT_EQ(At(41, 1), (Cell{'x', 0x1E}));
  EXPECT_EQ(At(80, 24), (Cell{'x', 0x1E}));
  const std::string status = "Unterseite : 3F7F";
  for (size_t i = 0; i < status.size(); ++i)
    EXPECT_EQ(At(int(i) + 1, 25), (Cell{uint8_t(status[i]), 0x0F})) << i;
  // The text is 10 + 3 + 4 = 17 characters long; column 18 keeps the marker because the rest of
  // the line is not blanked.
  EXPECT_EQ(At(int(status.size()) + 1, 25), (Cell{'x', 0x1E}));
  // Console output after the page continues at the start of line 25.
  EXPECT_EQ(machine_->cursor_column(), 0);
  EXPECT_EQ(machine_->cursor_row(), 24);
}

TEST_F(RenderPageTest, StatusTextIsCutAtNineteenCharacters) {
  for (int x = 1; x <= 80; ++x) PutCell(p(), x, 25, 'x', 0x1E);
  p().ui.MenuTexts[310] = "Subpage number";  // 14 + 3 + 4 = 21 characters
  RenderPage(p(), 0);
  // The blank image gives subcode 0000, since 0x20 has none of the digit bits set. Of the 21
  // characters the last two zeros are cut.
  const std::string shown = "Subpage number : 00";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(At(int(i) + 1, 25).ch, shown[i]) << i;
  EXPECT_EQ(At(20, 25), (Cell{'x', 0x1E}));
}

TEST(SubcodeTextTest, DigitsMostSignificantFirst) {
  struct Case {
    uint8_t s1, s2, s3, s4;
    const char* text;
  };
  // In the last case 0xFA gives A, 0xF9 keeps three bits and gives 1, 0xFC gives C and 0xFE keeps
  // two bits and gives 2, read backwards as 2C1A.
  const Case cases[] = {{0x0F, 0x07, 0x0F, 0x03, "3F7F"},
                        {0x00, 0x00, 0x00, 0x00, "0000"},
                        {0x01, 0x02, 0x03, 0x00, "0321"},
                        {0xFA, 0xF9, 0xFC, 0xFE, "2C1A"}};
  for (const Case& c : cases) {
    PageImage image{};
    image[1002] = c.s1;
    image[1003] = c.s2;
    image[1004] = c.s3;
    image[1005] = c.s4;
    EXPECT_EQ(SubcodeText(image), c.text);
  }
}

TEST_F(RenderPageTest, IndexChoosesWorkImageOrSubpage) {
  work0()[0] = 'W';
  subpages_[0][0] = '1';
  subpages_[2][0] = '3';
  subpages_[23][0] = 'L';
  const struct {
    uint16_t index;
    uint8_t shown;
  } cases[] = {{0, 'W'}, {1, '1'}, {3, '3'}, {24, 'L'}};
  for (const auto& c : cases) {
    RenderPage(p(), c.index);
    EXPECT_EQ(At(1, 1).ch, c.shown) << c.index;
  }
  // No slot behind the index: nothing is drawn.
  PutCell(p(), 1, 1, 'x', 0x1E);
  const auto before = ScreenBytes();
  RenderPage(p(), 25);
  EXPECT_EQ(ScreenBytes(), before);
}

TEST_F(RenderPageTest, FortyColumnModeUsesTheWholeWidth) {
  SetScreenMode(p(), 1, 15, 0);
  SetRow(work0(), 1, {'L'});
  // This mode stores 40 cells to a line, so an address computed for 80 would put both letters one
  // line too low.
  work0()[1 * 40 + 39] = 'R';
  RenderPage(p(), 0);
  EXPECT_EQ(machine_->ScreenChar(0, 1), 'L');
  EXPECT_EQ(machine_->ScreenChar(39, 1), 'R');
}

TEST_F(RenderPageTest, ShowPageDefersWhileThePageIsCovered) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) PutCell(p(), x, y, 'w', 0x4E);
  work0().fill('P');
  p().driver.CurrentPage = "123";
  p().display.PageCovered = true;
  // Set beforehand in both halves because ShowPage has to clear it whether it draws or defers.
  p().acquisition.QueueScreenShown = true;
  const auto before = ScreenBytes();
  ShowPage(p(), 7);
  EXPECT_EQ(ScreenBytes(), before);
  EXPECT_TRUE(p().display.RenderPending);
  EXPECT_EQ(p().display.PendingPageNumber, "123");
  EXPECT_EQ(p().display.PendingIndex, 7);
  EXPECT_FALSE(p().acquisition.QueueScreenShown);

  // RenderPending is cleared by hand so that the check below shows that drawing at once does not
  // set it.
  p().display.PageCovered = false;
  p().display.RenderPending = false;
  p().acquisition.QueueScreenShown = true;
  ShowPage(p(), 0);
  EXPECT_EQ(At(1, 1), (Cell{'P', 0x0F}));
  EXPECT_FALSE(p().display.RenderPending);
  EXPECT_FALSE(p().acquisition.QueueScreenShown);
}

TEST_F(RenderPageTest, RandomImagesRenderSanely) {
  std::mt19937 random(20240601);
  for (int y = 1; y <= 25; ++y)
    for (int x = 41; x <= 80; ++x) PutCell(p(), x, y, 'r', 0x2A);
  for (int round = 0; round < 300; ++round) {
    for (auto& b : work0()) b = uint8_t(random());
    p().settings.UseVgaFont = round % 2;
    // Off in every third round. Together with the font flag the pattern repeats after six rounds
    // and goes through all four combinations.
    p().display.ConcealActive = round % 3;
    RenderPage(p(), 0);
    for (int y = 1; y <= 24; ++y) {
      for (int x = 1; x <= 40; ++x) {
        const Cell c = At(x, y);
        // Attribute codes never reach the screen as characters; below 0x20
        // only letters show: the section sign, the arrows, the national
        // glyph codes. Colour codes set the intensity bit only for yellow
        // and white.
        const bool letter =
            c.ch == 0x15 || c.ch == 0x18 || c.ch == 0x1A || c.ch == 0x1B ||
            std::count(kNationalGlyphCodes.begin(), kNationalGlyphCodes.end(), c.ch) == 1;
        ASSERT_TRUE(c.ch >= 0x20 || letter) << x << "," << y << " " << c;
        const int fg = c.attr & 0x0F;
        ASSERT_TRUE(fg <= 7 || fg == 14 || fg == 15) << x << "," << y << " " << c;
      }
      // The columns next to the page and at the far edge catch a row that runs past 40.
      ASSERT_EQ(At(41, y), (Cell{'r', 0x2A}));
      ASSERT_EQ(At(80, y), (Cell{'r', 0x2A}));
    }
  }
}

}  // namespace
}  // namespace miralux
