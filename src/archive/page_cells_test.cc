#include "archive/page_cells.h"

#include <gtest/gtest.h>

#include "archive/page_fixtures.h"

namespace archive {
namespace {

using miralux::NationalSet;

miralux::PageImage PageWithRow(const std::string& bytes, int row = 5,
                               NationalSet set = NationalSet::kGerman) {
  FixturePage page;
  page.set = set;
  page.rows.assign(23, "");
  page.rows[row - 1] = bytes;
  return MakePageImage(page);
}

// A page whose row 5 holds `bytes` as stored: 7-bit bytes get their parity
// bit, bytes with bit 7 stay as they are.
miralux::PageImage PageWithRawRow(const std::string& bytes) {
  miralux::PageImage image = PageWithRow("");
  SetRawRow(image, 5, bytes);
  return image;
}

// What a cell shows, in short: a letter, "m<blocks>" / "s<blocks>" for a
// contiguous / separated mosaic, then foreground and background colour and
// the flags.
std::string Describe(const Cell& cell) {
  std::string text;
  if (cell.mosaic >= 0) {
    text = (cell.separated ? "s" : "m") + std::to_string(cell.mosaic);
  } else {
    text = cell.letter == U' ' ? "_" : std::string(1, static_cast<char>(cell.letter));
  }
  text += " " + std::to_string(cell.foreground) + "/" + std::to_string(cell.background);
  if (cell.flash) text += " flash";
  if (cell.conceal) text += " conceal";
  if (cell.height == CellHeight::kTop) text += " top";
  if (cell.height == CellHeight::kBottom) text += " bottom";
  return text;
}

TEST(PageCellsTest, SpacingAttributesActAsOnTheScreen) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> cells;  // the first cells of the row
  };
  const Case cases[] = {
      {"a row starts white on black", "A", {"A 7/0"}},
      // The held mosaic starts each row as a blank.
      {"hold before any mosaic", "\x17\x1E\x7F", {"_ 7/0", "m0 7/0", "m63 7/0"}},
      {"held mosaic in the new colour, alpha ends it",
       "\x17\x7F\x1E\x11\x01",
       {"_ 7/0", "m63 7/0", "m63 7/0", "m63 1/0", "_ 1/0"}},
      {"new background twice takes the latest colour",
       "\x14\x1D\x02\x1D",
       {"_ 4/0", "_ 4/4", "_ 2/4", "_ 2/2"}},
      {"flash on black",
       "\x08\x1C"
       "A",
       {"_ 7/0 flash", "_ 7/0 flash", "A 7/0 flash"}},
      {"steady ends flash",
       "\x08"
       "A\x09"
       "B",
       {"_ 7/0 flash", "A 7/0 flash", "_ 7/0", "B 7/0"}},
      {"conceal lasts to the next colour",
       "\x01\x18"
       "A\x02"
       "B",
       {"_ 1/0", "_ 1/0 conceal", "A 1/0 conceal", "_ 2/0", "B 2/0"}},
      {"separated and contiguous mosaics",
       "\x12\x1A\x7F\x19\x7F",
       {"_ 2/0", "_ 2/0", "s63 2/0", "_ 2/0", "m63 2/0"}},
      {"held mosaic keeps its separation",
       "\x12\x1A\x35\x1E\x19\x13",
       {"_ 2/0", "_ 2/0", "s21 2/0", "s21 2/0", "s21 2/0", "s21 3/0"}},
      // Capitals in mosaic mode are letters, and are not held.
      {"letters within mosaics", "\x16\x41\x1E\x03", {"_ 6/0", "A 6/0", "m0 6/0", "_ 3/0"}},
      {"bytes with even parity are blanks", "\x41\xC0\xC1", {"A 7/0", "_ 7/0", "A 7/0"}},
      {"the solid block", "\x7F", {"\u2588"}},
  };
  for (const Case& c : cases) {
    const PageCells page = DecodePage(PageWithRawRow(c.bytes));
    for (size_t i = 0; i < c.cells.size(); ++i) {
      if (c.cells[i] == "\u2588") {
        EXPECT_EQ(page.rows[5][i].letter, U'█') << c.name;
        continue;
      }
      EXPECT_EQ(Describe(page.rows[5][i]), c.cells[i]) << c.name << ", cell " << i;
    }
  }
}

TEST(PageCellsTest, DoubleHeightFillsTheRowBelow) {
  FixturePage fixture;
  fixture.rows.assign(23, "");
  fixture.rows[1] =
      "\x0D\x03"
      "Big\x0C small";                        // row 2
  fixture.rows[2] = "this row is not shown";  // row 3
  fixture.rows[22] =
      "\x0D"
      "Last row stays small";                // row 23
  fixture.rows[3] = "\x14\x1D\x0D\x13\x7F";  // row 4: a tall mosaic on blue
  const PageCells page = DecodePage(MakePageImage(fixture));

  EXPECT_TRUE(page.double_height[2]);
  EXPECT_FALSE(page.double_height[3]);
  EXPECT_EQ(Describe(page.rows[2][2]), "B 3/0 top");
  EXPECT_EQ(Describe(page.rows[3][2]), "B 3/0 bottom");
  // Normal size after the size code: the lower half is blank.
  EXPECT_EQ(Describe(page.rows[2][7]), "s 3/0");
  EXPECT_EQ(Describe(page.rows[3][7]), "_ 3/0");
  EXPECT_EQ(RowText(page, 2), "  Big  small");
  EXPECT_EQ(RowText(page, 3), "");
  // Row 4 after it is tall again; the cells before its size code are not.
  ASSERT_TRUE(page.double_height[4]);
  EXPECT_EQ(Describe(page.rows[5][0]), "_ 4/0");
  EXPECT_EQ(Describe(page.rows[5][1]), "_ 4/4");
  EXPECT_EQ(Describe(page.rows[4][4]), "m63 3/4 top");
  EXPECT_EQ(Describe(page.rows[5][4]), "m63 3/4 bottom");
  EXPECT_EQ(RowText(page, 23), " Last row stays small");
  EXPECT_FALSE(page.double_height[23]);
}

TEST(PageCellsTest, TallMosaicsAndHoldResetBySize) {
  FixturePage fixture;
  fixture.rows.assign(23, "");
  fixture.rows[4] = "\x11\x7F\x1E\x0D\x0D\x7F";  // row 5
  const PageCells page = DecodePage(MakePageImage(fixture));
  ASSERT_TRUE(page.double_height[5]);
  // A change of size lets go of the held mosaic.
  EXPECT_EQ(Describe(page.rows[5][3]), "m0 1/0 top");
  EXPECT_EQ(Describe(page.rows[5][5]), "m63 1/0 top");
  EXPECT_EQ(Describe(page.rows[6][5]), "m63 1/0 bottom");
}

TEST(PageCellsTest, LettersOfThePagesNationalSubset) {
  struct Case {
    NationalSet set;
    const char* text;
  };
  const Case cases[] = {
      {NationalSet::kGerman, "Straße Öl Müll §3 25°"},
      {NationalSet::kFrench, "Noël à la fête, ça va"},
      {NationalSet::kCzechSlovak, "Počasí na zítřek"},
      {NationalSet::kEnglish, "£5 ½ price"},
      {NationalSet::kSwedishFinnishHungarian, "Väder på Åland"},
      {NationalSet::kItalian, "Città però"},
  };
  for (const Case& c : cases) {
    const PageCells page = DecodePage(PageWithRow(c.text, 7, c.set));
    EXPECT_EQ(page.set, c.set);
    EXPECT_EQ(RowText(page, 7), c.text);
  }
}

TEST(PageCellsTest, ControlBytesWithErrorsShowGerman) {
  // 0x7B: â in French, ä in German.
  miralux::PageImage image = PageWithRow("â", 1, NationalSet::kFrench);
  EXPECT_EQ(RowText(DecodePage(image), 1), "â");
  image[miralux::kImageRow25 + 7] |= 0x10;  // Hamming error on the option bits
  EXPECT_EQ(RowText(DecodePage(image), 1), "ä");
}

TEST(PageCellsTest, DisplayedCodeFollowsTheScreensParityRule) {
  EXPECT_EQ(DisplayedCode(0x41), 0x41);  // stored without parity: as it is
  EXPECT_EQ(DisplayedCode(0xC1), 0x41);  // odd parity
  EXPECT_EQ(DisplayedCode(0xC0), 0x20);  // even parity: a blank
  EXPECT_EQ(DisplayedCode(0x83), 0x03);
  EXPECT_EQ(DisplayedCode(0x81), 0x20);
}

}  // namespace
}  // namespace archive
