#include "archive/page_picture.h"

#include <gtest/gtest.h>

#include <set>

#include "archive/page_fixtures.h"
#include "host/screen_frame.h"

namespace archive {
namespace {

constexpr int kCellHeight = 16;

PageCells CellsOf(const std::vector<std::string>& rows) {
  FixturePage fixture;
  fixture.rows = rows;
  return DecodePage(MakePageImage(fixture));
}

// The colours in cell (column, row) of a 40-column picture.
std::set<std::tuple<int, int, int>> CellColours(const host::RgbImage& picture, int column, int row,
                                                int first_line = 0, int lines = kCellHeight) {
  const int width = picture.width / kPageColumns;
  std::set<std::tuple<int, int, int>> colours;
  for (int y = row * kCellHeight + first_line; y < row * kCellHeight + first_line + lines; ++y) {
    for (int x = column * width; x < (column + 1) * width; ++x) {
      const host::Rgb c = picture.At(x, y);
      colours.insert({c.r, c.g, c.b});
    }
  }
  return colours;
}

std::tuple<int, int, int> Tuple(const host::Rgb& c) { return {c.r, c.g, c.b}; }

TEST(PagePictureTest, SizeFollowsTheCellWidth) {
  const PageCells page = CellsOf({"Hello"});
  const host::RgbImage nine = PagePicture(page, ScreenLook{});
  EXPECT_EQ(nine.width, 720);
  EXPECT_EQ(nine.height, 384);
  const host::RgbImage eight = PagePicture(page, ScreenLook{false, true});
  EXPECT_EQ(eight.width, 640);
  EXPECT_EQ(eight.height, 384);
}

TEST(PagePictureTest, ColoursAreThoseOfTheProgramsScreen) {
  // Row 1: yellow letters on a blue background; row 2: white on yellow.
  const PageCells page = CellsOf({"\x14\x1D\x03Hi", "\x03\x1D\x07Ok"});
  for (const bool bright : {false, true}) {
    const ScreenLook look{bright, false};
    const auto palette = ScreenPalette(look);
    const host::RgbImage picture = PagePicture(page, look);
    EXPECT_EQ(CellColours(picture, 3, 1),
              (std::set<std::tuple<int, int, int>>{Tuple(palette[14]), Tuple(palette[1])}));
    EXPECT_EQ(CellColours(picture, 3, 2),
              (std::set<std::tuple<int, int, int>>{Tuple(palette[15]), Tuple(palette[6])}));
  }
  // The normal palette shows a yellow background darker than bright yellow,
  // the bright one the same.
  EXPECT_NE(ScreenPalette({false, false})[6], ScreenPalette({false, false})[14]);
  EXPECT_EQ(ScreenPalette({true, false})[6], ScreenPalette({true, false})[14]);
}

TEST(PagePictureTest, MosaicsJoinUpAndSeparatedOnesLeaveGaps) {
  // Row 1: two solid contiguous mosaics, then two separated ones.
  const PageCells page = CellsOf({"\x12\x7F\x7F\x1A\x7F\x7F"});
  for (const bool eight_dots : {false, true}) {
    const host::RgbImage picture = PagePicture(page, ScreenLook{false, eight_dots});
    const auto green = Tuple(ScreenPalette({})[2]);
    // Contiguous: the whole cell, ninth dot included.
    EXPECT_EQ(CellColours(picture, 1, 1), (std::set<std::tuple<int, int, int>>{green}));
    EXPECT_EQ(CellColours(picture, 2, 1), (std::set<std::tuple<int, int, int>>{green}));
    // Separated: a dark line under each block row, and a dark column.
    EXPECT_EQ(CellColours(picture, 4, 1, 4, 1).size(), 1u);
    EXPECT_EQ(CellColours(picture, 4, 1, 4, 1), (std::set<std::tuple<int, int, int>>{{0, 0, 0}}));
    EXPECT_EQ(CellColours(picture, 4, 1, 0, 4).size(), 2u);
    const int width = picture.width / kPageColumns;
    EXPECT_EQ(picture.At(4 * width, kCellHeight + 2), (host::Rgb{0, 0, 0}));
    EXPECT_EQ(Tuple(picture.At(4 * width + width / 4, kCellHeight + 2)), green);
  }
}

TEST(PagePictureTest, DoubleHeightStretchesTheGlyph) {
  const PageCells tall = CellsOf({"\x0DH"});
  const PageCells normal = CellsOf({" H"});
  const host::RgbImage t = PagePicture(tall, ScreenLook{});
  const host::RgbImage n = PagePicture(normal, ScreenLook{});
  const int width = t.width / kPageColumns;
  for (int line = 0; line < 2 * kCellHeight; ++line) {
    for (int x = width; x < 2 * width; ++x) {
      EXPECT_EQ(t.At(x, kCellHeight + line), n.At(x, kCellHeight + line / 2))
          << "line " << line << " x " << x;
    }
  }
}

TEST(PagePictureTest, ConcealedTextShowsOnlyWhenRevealed) {
  const PageCells page =
      CellsOf({"\x18"
               "Answer"});
  const auto white = Tuple(ScreenPalette({})[15]);
  EXPECT_FALSE(CellColours(PagePicture(page, ScreenLook{}), 1, 1).count(white));
  EXPECT_TRUE(CellColours(PagePicture(page, ScreenLook{}, true), 1, 1).count(white));
}

TEST(PagePictureTest, PagesWithMoreGlyphsThanAFontHoldAreDrawnWhole) {
  // Every letter, every mosaic contiguous and separated, and tall letters:
  // far more than the 256 glyph codes of one screen.
  std::vector<std::string> rows;
  std::string all;
  for (int c = 0x21; c < 0x7F; ++c) all += static_cast<char>(c);
  for (int mode : {0x11, 0x12}) {
    for (int m = 0x21; m < 0x80; m = m == 0x3F ? 0x60 : m + 1) all += static_cast<char>(m);
    all += static_cast<char>(mode);
  }
  for (size_t i = 0; i < all.size(); i += 36) {
    const bool separated = (i / 36) % 2 == 1;
    rows.push_back(std::string(separated ? "\x12\x1A" : "\x11\x19") + all.substr(i, 36));
  }
  rows.push_back(
      "\x0D"
      "Tall letters ABCDEFGHIJKLMNOPQRSTUVW");
  rows.push_back("");
  rows.push_back(
      "\x0D"
      "abcdefghijklmnopqrstuvwxyz0123456789");
  ASSERT_LE(rows.size(), 23u);
  miralux::PageImage image = MakePageImage(FixturePage{});
  for (size_t r = 0; r < rows.size(); ++r) SetRawRow(image, static_cast<int>(r + 1), rows[r]);
  const PageCells page = DecodePage(image);
  const host::RgbImage whole = PagePicture(page, ScreenLook{});
  // Each row drawn on a page of its own looks the same.
  for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
    PageCells alone = CellsOf({});
    alone.rows[row] = page.rows[row];
    const host::RgbImage single = PagePicture(alone, ScreenLook{});
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
      for (int x = 0; x < whole.width; ++x) {
        if (!(whole.At(x, y) == single.At(x, y))) {
          ADD_FAILURE() << "row " << row << " differs at " << x << "," << y;
          y = (row + 1) * kCellHeight;
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace archive
