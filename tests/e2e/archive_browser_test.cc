// The exported web site in a real browser (headless Chromium, from file://):
// a page with mosaics, double height and national letters looks as the PNG
// export of the same subpage, cell for cell and colour for colour; links,
// typed page numbers, subpage arrows and the reveal control work.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "archive/archive_command.h"
#include "archive/page_cells.h"
#include "archive/page_fixtures.h"
#include "archive/page_picture.h"
#include "chromium_session.h"
#include "host/png_file.h"

namespace miralux::e2e {
namespace {

namespace fs = std::filesystem;
using archive::Cell;
using archive::CellHeight;
using archive::FixturePage;

// Window width that makes every cell 24 x 30 CSS pixels.
constexpr int kWindowWidth = 976;
constexpr int kWindowHeight = 900;

FixturePage ArtPage(uint16_t subcode) {
  FixturePage p;
  p.page = 0x150;
  p.subcode = subcode;
  p.set = NationalSet::kCzechSlovak;
  p.header = "TTX 150 Po 12.05. 12:00:00";
  p.rows.assign(23, "");
  p.rows[0] =
      "\x14\x1D\x07\x0D"
      "Počasí a zprávy " +
      std::to_string(subcode);  // row 1, tall
  p.rows[2] =
      "\x11\x7F\x35\x6A\x1A\x7F\x35\x6A\x1E\x13\x19\x7F\x07"
      "žluťoučký kůže";
  p.rows[3] =
      "\x03\x1D\x04\x08"
      "Blik\x09"
      " klid \x1C\x06"
      "řeka";
  p.rows[5] =
      "\x16\x0D\x7F\x2F\x7C\x1A\x7F\x0C\x7F\x07"
      " šíře";  // row 6, tall mosaics
  p.rows[8] =
      "Hádanka:\x18"
      "Odpověz ukrytá";
  p.rows[10] = "\x05Zpět na 100, dál 200";
  for (int r = 12; r < 22; ++r)
    p.rows[r] =
        std::string("\x12") + std::string(static_cast<size_t>(r + 4), '\x7F') + "\x13\x6F\x3A";
  return p;
}

class ArchiveBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        archive::FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    archive::WriteFixtureSetup(home);
    FixturePage index;
    index.rows = {"Index", "", "Rätsel 150  Sport 200"};
    archive::WriteFixturePageFile(home, "TTX", 0x100, {archive::MakePageImage(index)});
    art_ = {archive::MakePageImage(ArtPage(1)), archive::MakePageImage(ArtPage(2))};
    archive::WriteFixturePageFile(home, "TTX", 0x150, art_);
    FixturePage sport;
    sport.page = 0x200;
    sport.rows = {"Sport"};
    archive::WriteFixturePageFile(home, "TTX", 0x200, {archive::MakePageImage(sport)});
    for (const char* format : {"html", "png"}) {
      std::ostringstream out, err;
      ASSERT_EQ(archive::RunArchiveCommand({"export", "--home", home.string(), "--format", format,
                                            (dir_ / format).string()},
                                           out, err),
                0)
          << err.str();
    }
    std::string error;
    if (!browser_.Start(error)) GTEST_SKIP() << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Url(const std::string& page) const {
    return "file://" + (dir_ / "html" / "TTX" / (page + ".html")).string();
  }

  // Where the grid of subpage `n` lies on the screen: left, top, width, height.
  std::array<double, 4> Grid(const std::string& session, int n) {
    std::istringstream in(browser_.Evaluate(
        session,
        "(function(){var r=document.getElementById('s" + std::to_string(n) +
            "').getBoundingClientRect();return [r.left,r.top,r.width,r.height].join(' ')})()"));
    std::array<double, 4> grid{};
    in >> grid[0] >> grid[1] >> grid[2] >> grid[3];
    return grid;
  }

  fs::path dir_;
  std::vector<miralux::PageImage> art_;
  ChromiumSession browser_;
};

host::Rgb Sample(const host::RgbImage& image, double x, double y) {
  return image.At(static_cast<int>(x), static_cast<int>(y));
}

bool Near(const host::Rgb& a, const host::Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Text(const host::Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Holds the browser's picture of a subpage against the PNG of it, cell by
// cell: blank cells all background, each block of a mosaic in the colour
// the PNG has there, and letters in their colour on their background.
std::string CompareCells(const archive::PageCells& cells, const host::RgbImage& png,
                         const host::RgbImage& shot, const std::array<double, 4>& grid,
                         bool revealed) {
  std::ostringstream problems;
  const double png_w = png.width / 40.0, png_h = 16, web_w = grid[2] / 40, web_h = grid[3] / 24;
  const auto palette = archive::ScreenPalette({});
  int letters = 0, mosaics = 0;
  for (int row = 0; row < archive::kPageRows; ++row) {
    for (int column = 0; column < archive::kPageColumns; ++column) {
      const Cell& cell = cells.rows[row][column];
      const uint8_t attribute = archive::CellAttribute(cell);
      const host::Rgb fg = palette[attribute & 0x0F], bg = palette[(attribute >> 4) & 0x07];
      const bool hidden = cell.conceal && !revealed;
      auto png_at = [&](double fx, double fy) {
        return Sample(png, (column + fx) * png_w, (row + fy) * png_h);
      };
      auto web_at = [&](double fx, double fy) {
        return Sample(shot, grid[0] + (column + fx) * web_w, grid[1] + (row + fy) * web_h);
      };
      const std::string where = "row " + std::to_string(row) + " column " + std::to_string(column);
      if (cell.mosaic > 0 && !hidden) {
        ++mosaics;
        // The middle of each block's dots and lines, as the glyph draws them.
        for (double fx : {2.5 / 9, 6.5 / 9}) {
          for (double fy : {2.5 / 16, 7.5 / 16, 13.5 / 16}) {
            if (!(png_at(fx, fy) == web_at(fx, fy)))
              problems << where << ": mosaic block at " << fx << "," << fy << " is "
                       << Text(web_at(fx, fy)) << ", the picture has " << Text(png_at(fx, fy))
                       << "\n";
          }
        }
      } else if (cell.mosaic < 0 && cell.letter != U' ' && !hidden) {
        ++letters;
        // A letter: its colour somewhere in the cell, and its background.
        bool found = false;
        for (double fy = 0.05; fy < 1 && !found; fy += 0.04)
          for (double fx = 0.05; fx < 1 && !found; fx += 0.04) found = Near(web_at(fx, fy), fg, 40);
        if (!found) problems << where << ": no letter in " << Text(fg) << "\n";
        if (!(web_at(0.03, 0.03) == bg) && !(web_at(0.97, 0.97) == bg))
          problems << where << ": background " << Text(web_at(0.03, 0.03)) << ", not " << Text(bg)
                   << "\n";
      } else {
        for (double fx : {0.2, 0.5, 0.8}) {
          if (!(web_at(fx, 0.5) == bg) || !(png_at(fx, 0.5) == bg))
            problems << where << ": blank cell shows " << Text(web_at(fx, 0.5)) << " / "
                     << Text(png_at(fx, 0.5)) << ", not " << Text(bg) << "\n";
        }
      }
    }
  }
  if (letters < 50 || mosaics < 50)
    problems << "only " << letters << " letters and " << mosaics << " mosaics compared\n";
  return problems.str();
}

TEST_F(ArchiveBrowserTest, PageLooksAsItsPictureCellForCell) {
  const std::string tab = browser_.Open(Url("150"), kWindowWidth, kWindowHeight);
  const auto grid = Grid(tab, 1);
  ASSERT_NEAR(grid[2], 40 * 24, 0.5);
  ASSERT_NEAR(grid[3], 24 * 30, 0.5);
  host::RgbImage shot, png;
  std::string error;
  ASSERT_TRUE(browser_.Screenshot(tab, shot, error)) << error;
  ASSERT_TRUE(host::ReadPngFile(dir_ / "png" / "TTX" / "150-01.png", &png, &error)) << error;
  const archive::PageCells cells = archive::DecodePage(art_[0]);
  EXPECT_EQ(CompareCells(cells, png, shot, grid, false), "");

  // The page's text is text: the browser's own search finds it.
  EXPECT_EQ(browser_.Evaluate(tab, "window.find('žluťoučký kůže', false, false, true)"), "true");
  EXPECT_EQ(browser_.Evaluate(tab, "window.find('Počasí a zprávy 1', false, false, true)"), "true");
  EXPECT_EQ(browser_.Evaluate(tab, "window.find('Schnee', false, false, true)"), "false");
  // The hidden answer is text in the page, and shows once revealed.
  EXPECT_EQ(
      browser_.Evaluate(tab, "getComputedStyle(document.querySelector('#s1 .cc')).visibility"),
      "hidden");
  EXPECT_NE(
      browser_.Evaluate(tab, "document.getElementById('s1').textContent").find("Odpověz ukrytá"),
      std::string::npos);
  browser_.Click(
      tab,
      std::stod(browser_.Evaluate(
          tab, "document.querySelector('label[for=reveal]').getBoundingClientRect().x + 5")),
      std::stod(browser_.Evaluate(
          tab, "document.querySelector('label[for=reveal]').getBoundingClientRect().y + 5")));
  ASSERT_TRUE(browser_.WaitFor(
      tab, "getComputedStyle(document.querySelector('#s1 .cc')).visibility === 'visible'"));
  ASSERT_TRUE(browser_.Screenshot(tab, shot, error)) << error;
  EXPECT_EQ(CompareCells(cells, archive::PagePicture(cells, {}, true), shot, grid, true), "");
}

TEST_F(ArchiveBrowserTest, LinksTypedNumbersAndSubpageArrows) {
  const std::string tab = browser_.Open(Url("100"), kWindowWidth, kWindowHeight);
  // A page number on the page is a link.
  const std::string rect = browser_.Evaluate(
      tab,
      "(function(){var r=document.querySelector('a[href=\"200.html\"]').getBoundingClientRect();"
      "return (r.x + r.width / 2) + ' ' + (r.y + r.height / 2)})()");
  std::istringstream in(rect);
  double x = 0, y = 0;
  ASSERT_TRUE(in >> x >> y) << rect;
  browser_.Click(tab, x, y);
  ASSERT_TRUE(browser_.WaitFor(tab, "location.pathname.endsWith('/TTX/200.html')"))
      << browser_.Evaluate(tab, "location.href");

  // Three digits open a page.
  ASSERT_TRUE(browser_.WaitFor(tab, "document.readyState === 'complete'"));
  for (const char* digit : {"1", "5", "0"}) browser_.PressKey(tab, digit, digit[0]);
  ASSERT_TRUE(browser_.WaitFor(tab, "location.pathname.endsWith('/TTX/150.html')"))
      << browser_.Evaluate(tab, "location.href");
  ASSERT_TRUE(browser_.WaitFor(tab, "document.readyState === 'complete'"));
  // A page that is not in the archive is said so.
  for (const char* digit : {"7", "7", "7"}) browser_.PressKey(tab, digit, digit[0]);
  EXPECT_TRUE(browser_.WaitFor(tab,
                               "document.getElementById('note').textContent === "
                               "'777 is not in the archive'"));

  // One subpage at a time; the arrows step through them.
  EXPECT_EQ(browser_.Evaluate(tab,
                              "document.getElementById('s1').hidden + ' ' + "
                              "document.getElementById('s2').hidden"),
            "false true");
  browser_.PressKey(tab, "ArrowRight", 39);
  EXPECT_TRUE(browser_.WaitFor(tab,
                               "!document.getElementById('s2').hidden && "
                               "document.getElementById('s1').hidden && location.hash === '#s2'"));
  host::RgbImage shot, png;
  std::string error;
  ASSERT_TRUE(browser_.Screenshot(tab, shot, error)) << error;
  ASSERT_TRUE(host::ReadPngFile(dir_ / "png" / "TTX" / "150-02.png", &png, &error)) << error;
  EXPECT_EQ(CompareCells(archive::DecodePage(art_[1]), png, shot, Grid(tab, 2), false), "");
  browser_.PressKey(tab, "ArrowRight", 39);
  EXPECT_TRUE(browser_.WaitFor(tab, "!document.getElementById('s1').hidden"));
  browser_.PressKey(tab, "ArrowLeft", 37);
  EXPECT_TRUE(browser_.WaitFor(tab, "!document.getElementById('s2').hidden"));
}

TEST_F(ArchiveBrowserTest, IndexesListStationsAndTitles) {
  const std::string tab = browser_.Open("file://" + (dir_ / "html" / "index.html").string(),
                                        kWindowWidth, kWindowHeight);
  EXPECT_EQ(browser_.Evaluate(tab, "document.querySelector('main').innerText.trim()"),
            "TTX\t3 pages");
  browser_.Navigate(tab, "file://" + (dir_ / "html" / "TTX" / "index.html").string());
  const std::string list = browser_.Evaluate(tab, "document.querySelector('main').innerText");
  EXPECT_NE(list.find("150\tPočasí a zprávy 1"), std::string::npos) << list;
  EXPECT_NE(list.find("200\tSport"), std::string::npos) << list;
}

}  // namespace
}  // namespace miralux::e2e
