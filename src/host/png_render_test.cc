#include "host/png_render.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/png_file.h"

namespace host {
namespace {

constexpr uint8_t kFg = 0x1E;  // yellow on blue

// A frame whose font draws every code as its own bit pattern on each line
// (so any dot can be predicted), with garbage in the unused lines 16..31.
ScreenFrame PatternFrame(int columns, int cell_width) {
  ScreenFrame frame;
  frame.columns = columns;
  frame.cell_width = cell_width;
  frame.palette = StandardTextPalette();
  frame.cells.assign(columns * ScreenFrame::kRows, 0x20 | kFg << 8);
  frame.font.assign(256 * ScreenFrame::kGlyphBytes, 0);
  for (int code = 0; code < 256; ++code) {
    for (int line = 0; line < 16; ++line) frame.font[code * 32 + line] = static_cast<uint8_t>(code);
    for (int line = 16; line < 32; ++line) frame.font[code * 32 + line] = 0xFF;
  }
  return frame;
}

void Put(ScreenFrame& frame, int column, int row, uint8_t code, uint8_t attr) {
  frame.cells[row * frame.columns + column] = static_cast<uint16_t>(code | attr << 8);
}

// The dots of one line of cell (column, row): true where the foreground shows.
std::vector<bool> Dots(const RgbImage& image, const ScreenFrame& frame, int column, int row,
                       int line, Rgb fg) {
  const int width = image.width / frame.columns;
  std::vector<bool> dots;
  for (int x = 0; x < width; ++x) {
    dots.push_back(image.At(column * width + x, row * 16 + line) == fg);
  }
  return dots;
}

std::vector<bool> Bits(std::initializer_list<int> bits) {
  return std::vector<bool>(bits.begin(), bits.end());
}

TEST(PngRender, RasterSizeFollowsCellWidthNotColumns) {
  struct Case {
    int columns, cell_width, width;
  };
  for (const Case& c : {Case{80, 9, 720}, Case{80, 8, 640}, Case{40, 9, 720}, Case{40, 8, 640}}) {
    const RgbImage image = RenderScreenImage(PatternFrame(c.columns, c.cell_width));
    EXPECT_EQ(image.width, c.width) << c.columns << " columns, " << c.cell_width << " dots";
    EXPECT_EQ(image.height, 400);
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * 400 * 3);
  }
}

TEST(PngRender, NinthDotRepeatsOnlyForLineDrawingCodes) {
  struct Case {
    uint8_t code;
    int cell_width;
    bool line_graphics;
    std::vector<bool> dots;
  };
  const Case cases[] = {
      {0xC5, 9, true, Bits({1, 1, 0, 0, 0, 1, 0, 1, 1})},  // 0xC0..0xDF: eighth dot repeated
      {0xDF, 9, true, Bits({1, 1, 0, 1, 1, 1, 1, 1, 1})},
      {0xC4, 9, true, Bits({1, 1, 0, 0, 0, 1, 0, 0, 0})},  // eighth dot clear: ninth clear
      {0xE1, 9, true, Bits({1, 1, 1, 0, 0, 0, 0, 1, 0})},  // beyond the range: blank ninth
      {0xBF, 9, true, Bits({1, 0, 1, 1, 1, 1, 1, 1, 0})},
      {0xC5, 9, false, Bits({1, 1, 0, 0, 0, 1, 0, 1, 0})},
      {0xC5, 8, true, Bits({1, 1, 0, 0, 0, 1, 0, 1})},
  };
  for (const Case& c : cases) {
    ScreenFrame frame = PatternFrame(80, c.cell_width);
    frame.line_graphics = c.line_graphics;
    Put(frame, 3, 2, c.code, kFg);
    const RgbImage image = RenderScreenImage(frame);
    EXPECT_EQ(Dots(image, frame, 3, 2, 7, frame.palette[0x0E]), c.dots)
        << "code " << int(c.code) << " width " << c.cell_width;
    EXPECT_EQ(image.At(3 * c.cell_width, 2 * 16 + 7), frame.palette[0x0E]);
    EXPECT_EQ(image.At(3 * c.cell_width + 2, 2 * 16 + 7),
              (c.code & 0x20) ? frame.palette[0x0E] : frame.palette[1]);
  }
}

TEST(PngRender, FortyColumnsDoubleEveryDot) {
  ScreenFrame frame = PatternFrame(40, 8);
  Put(frame, 39, 24, 0xA5, 0x4F);  // white on red, last cell
  const RgbImage image = RenderScreenImage(frame);
  const Rgb white = frame.palette[15];
  EXPECT_EQ(Dots(image, frame, 39, 24, 15, white),
            Bits({1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(image.At(639, 399), white);
  EXPECT_EQ(image.At(637, 399), frame.palette[4]);
}

TEST(PngRender, OnlyTheFirstSixteenGlyphLinesShow) {
  ScreenFrame frame = PatternFrame(80, 9);
  Put(frame, 0, 0, 0x00, 0x07);
  Put(frame, 0, 1, 0x00, 0x07);
  const RgbImage image = RenderScreenImage(frame);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(image.At(x, y), Rgb{}) << x << "," << y;
  }
}

TEST(PngRender, BlinkAndBrightBackgrounds) {
  struct Case {
    bool blink_enabled, phase_visible;
    bool glyph_shows;
    int background;
  };
  const Case cases[] = {
      {true, true, true, 2},     // attribute 0xAE: green background, blinking yellow
      {true, false, false, 2},   // dark half: only the background
      {false, false, true, 10},  // blink off: bit 7 brightens the background
  };
  for (const Case& c : cases) {
    ScreenFrame frame = PatternFrame(80, 9);
    frame.blink_enabled = c.blink_enabled;
    // 0xFE: eight lit dots would make a full block, which continues into
    // the ninth dot.
    Put(frame, 10, 10, 0xFE, 0xAE);
    const RgbImage image = RenderScreenImage(frame, c.phase_visible);
    const Rgb fg = frame.palette[14], bg = frame.palette[c.background];
    EXPECT_EQ(image.At(90, 165), c.glyph_shows ? fg : bg) << c.blink_enabled << c.phase_visible;
    EXPECT_EQ(image.At(98, 165), bg);  // the ninth dot of 0xFE stays background
  }
}

TEST(PngRender, CursorCoversItsScanLinesWhileShown) {
  ScreenFrame frame = PatternFrame(80, 9);
  frame.cursor_visible = true;
  frame.cursor_column = 5;
  frame.cursor_row = 3;
  frame.cursor_start = 10;
  frame.cursor_end = 11;
  const Rgb yellow = frame.palette[14], blue = frame.palette[1];
  const RgbImage shown = RenderScreenImage(frame, true);
  for (int line = 0; line < 16; ++line) {
    const bool on = line == 10 || line == 11;
    EXPECT_EQ(shown.At(5 * 9 + 8, 3 * 16 + line), on ? yellow : blue) << line;
  }
  EXPECT_EQ(shown.At(4 * 9 + 8, 3 * 16 + 10), blue);
  EXPECT_EQ(RenderScreenImage(frame, false).At(5 * 9 + 8, 3 * 16 + 10), blue);
  frame.cursor_visible = false;
  EXPECT_EQ(RenderScreenImage(frame, true).At(5 * 9 + 8, 3 * 16 + 10), blue);
}

TEST(PngRender, PaletteColoursAreTheStandardVgaOnes) {
  const auto palette = StandardTextPalette();
  EXPECT_EQ(palette[0], (Rgb{0x00, 0x00, 0x00}));
  EXPECT_EQ(palette[1], (Rgb{0x00, 0x00, 0xAA}));
  EXPECT_EQ(palette[4], (Rgb{0xAA, 0x00, 0x00}));
  EXPECT_EQ(palette[6], (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
  EXPECT_EQ(palette[7], (Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(palette[8], (Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(palette[14], (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(palette[15], (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(EgaColour(0x24), (Rgb{0xFF, 0x00, 0x00}));  // the bright palette's red
  EXPECT_EQ(EgaColour(0x06), (Rgb{0xAA, 0xAA, 0x00}));
}

TEST(PngFile, WritesAndReadsBackEveryPixel) {
  ScreenFrame frame = PatternFrame(80, 9);
  for (int i = 0; i < 80 * 25; ++i) {
    frame.cells[i] = static_cast<uint16_t>(((i * 37) & 0xFF) | ((i * 11) & 0x7F) << 8);
  }
  const RgbImage image = RenderScreenImage(frame);
  const auto path = std::filesystem::path(testing::TempDir()) / "png_file_test.png";
  std::string error;
  ASSERT_TRUE(WritePngFile(image, path, &error)) << error;
  RgbImage back;
  ASSERT_TRUE(ReadPngFile(path, &back, &error)) << error;
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  EXPECT_TRUE(back.pixels == image.pixels);
  std::filesystem::remove(path);
}

TEST(PngFile, FailuresSayWhichFile) {
  const RgbImage image = RenderScreenImage(PatternFrame(40, 8));
  std::string error;
  EXPECT_FALSE(WritePngFile(image, "/nonexistent-dir/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;

  const auto bogus = std::filesystem::path(testing::TempDir()) / "not_a_png.png";
  {
    std::FILE* f = std::fopen(bogus.c_str(), "w");
    std::fputs("hello", f);
    std::fclose(f);
  }
  RgbImage back;
  error.clear();
  EXPECT_FALSE(ReadPngFile(bogus, &back, &error));
  EXPECT_FALSE(error.empty());
  std::filesystem::remove(bogus);
}

}  // namespace
}  // namespace host
