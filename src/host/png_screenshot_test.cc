/*
 * Draws a known text screen into a machine, saves it with WritePng and compares pixels: against
 * stored reference images for two video modes, and between the two blink phases. The reference
 * test sets the mode first, then font, palette and cell width, and draws last, because the drawing
 * takes its column count and segment from the mode. The pictures are read back with ReadPngFile,
 * so the file round trip is covered too. A last test checks the message for a path that cannot be
 * written.
 */
#include "host/png_screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/png_file.h"
#include "pc/machine.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A cell is two bytes, so column 8 of row 10 on 80 columns lies at (800 + 8) * 2 = 1616. Nothing
// stops at the row's end: longer text runs on into the next row.
void Write(pc::Machine& m, int column, int row, const std::string& text, uint8_t attr) {
  const int columns = m.ScreenColumns();
  // The unsigned type matters: a sign-extended 0xDB would set all the attribute bits as well.
  for (unsigned char c : text) {
    m.PokeWord(m.ScreenSegment(), static_cast<uint16_t>((row * columns + column++) * 2),
               static_cast<uint16_t>(c | attr << 8));
  }
}

// Palette register writes as a program makes them through the attribute
// controller's flip-flop.
void SetPaletteRegister(pc::Machine& m, uint8_t index, uint8_t value) {
  // Reading the status port resets the flip-flop, so that the next write to 0x3C0 is taken as an
  // index and not as data.
  m.In(0x3DA);
  m.Out(0x3C0, index);
  m.Out(0x3C0, value);
  // Bit 5 of the index gives the palette back to the display, which stays blank while the bit is
  // clear.
  m.Out(0x3C0, 0x20);
}

void SetEightDotCells(pc::Machine& m) {
  m.Out(0x3C4, 0x01);
  // Bit 0 of the sequencer's clocking mode register selects 8-dot characters; the other bits are
  // kept as they were.
  m.Out(0x3C5, m.vga().sequencer(1) | 0x01);
}

// The first 16 codes a mosaic font redraws (the umlauts keep their shapes).
constexpr uint8_t kMosaicCodes[16] = {0x80, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88, 0x89,
                                      0x8A, 0x8B, 0x8C, 0x8D, 0x8F, 0x90, 0x91, 0x92};

// Mosaic-style glyphs for those codes: sextant patterns 0..15 drawn in bands
// of 5, 6 and 5 lines; the rest of the font stays the ROM's.
void LoadSomeMosaics(pc::Machine& m) {
  std::vector<uint8_t> glyphs(16 * 16);
  for (int p = 0; p < 16; ++p) {
    for (int line = 0; line < 16; ++line) {
      // Each band takes two bits of p, left then right. For p = 6 the top band has only its right
      // half (bit 1) and the middle band only its left half (bit 2). The bottom band would need
      // bits 4 and 5, so it stays blank for p below 16.
      const int band = line < 5 ? 0 : line < 11 ? 1 : 2;
      uint8_t bits = 0;
      if (p & (1 << band * 2)) bits |= 0xF0;
      if (p & (2 << band * 2)) bits |= 0x0F;
      glyphs[p * 16 + line] = bits;
    }
  }
  std::vector<uint8_t> font(256 * 16);
  std::copy(pc::Machine::RomFont(), pc::Machine::RomFont() + 256 * 16, font.begin());
  for (int p = 0; p < 16; ++p) {
    // Patterns go to scattered codes: pattern 1 lands at code 0x82, byte 0x820 of the packed font.
    std::copy(glyphs.begin() + p * 16, glyphs.begin() + p * 16 + 16,
              font.begin() + kMosaicCodes[p] * 16);
  }
  m.vga().LoadFont(font.data(), 256, 16, 0);
}

// A screen with every colour pair, frame lines (9-dot continuation),
// German text, a blinking word, mosaics and the input cursor.
void DrawKnownScreen(pc::Machine& m) {
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      // A pair takes two cells, a letter and a full block, so 16 foregrounds fill 32 columns. The
      // background stays below 8, which keeps the blink bit clear.
      Write(m, fg * 2, bg, "A\xDB", static_cast<uint8_t>(bg << 4 | fg));
    }
  }
  const int columns = m.ScreenColumns();
  // The box starts at column 49 of 80 or column 19 of 40. In the narrow mode it overwrites part of
  // the colour pairs, so it has to be drawn after them.
  const int w = columns == 80 ? 30 : 20;
  const int x = columns - w - 1;
  Write(m, x, 1, "\xC9" + std::string(w - 2, '\xCD') + "\xBB", 0x1F);
  // The literal is split because a hex escape swallows following hex digits: 0x81 and the "b"
  // after it would become one escape. Eighteen cells come before the padding and one after it,
  // hence w - 19, and w may not go below 19.
  Write(m, x, 2,
        "\xBA \x8E"
        "rger \x81"
        "ber Gr\x94\xE1"
        "e" +
            std::string(w - 19, ' ') + "\xBA",
        0x1F);
  // Mixes codes inside 0xC0..0xDF, whose ninth dot is continued, with 0xB3 and 0xBF outside that
  // range.
  Write(m, x, 3, "\xC0\xC4\xC2\xC4\xC5\xC4\xC1\xC4\xB3\xDA\xBF\xD9", 0x1E);
  Write(m, x, 4, "\xC8" + std::string(w - 2, '\xCD') + "\xBC", 0x1F);
  Write(m, 0, 10, "Blinkt:", 0x07);
  // 0xCE is the blink bit, background 4 and foreground 14.
  Write(m, 8, 10, "ALARM", 0xCE);
  for (int p = 0; p < 16; ++p) Write(m, p, 12, std::string(1, char(kMosaicCodes[p])), 0x02);
  Write(m, 0, 24, "Seite 100 : 0001", 0x0F);
  m.SetCursorShape(10, 11);
  m.SetCursorPosition(10, 24);
}

struct Case {
  const char* reference;
  uint8_t mode;
  bool eight_dot, bright;
  int width;
};

class PngScreenshot : public testing::TestWithParam<Case> {};

// The reference images were made by this renderer and checked by eye. To
// make them again after a deliberate change, run with
// MIRALUX_UPDATE_REFERENCE_IMAGES=1 and look at them before committing.
TEST_P(PngScreenshot, MatchesTheReferenceImage) {
  const Case& c = GetParam();
  pc::MachineConfig config;
  config.home = testing::TempDir();
  pc::Machine m(config);
  m.SetVideoMode(c.mode);
  LoadSomeMosaics(m);
  if (c.bright) {
    // By the rule in EgaColour, 0x3E shows as FF FF 55, 0x3F as FF FF FF and 0x24 as FF 00 00.
    SetPaletteRegister(m, 6, 0x3E);
    SetPaletteRegister(m, 7, 0x3F);
    SetPaletteRegister(m, 4, 0x24);
  }
  if (c.eight_dot) SetEightDotCells(m);
  DrawKnownScreen(m);

  const fs::path reference = fs::path(MIRALUX_TEST_DATA_DIR) / c.reference;
  const fs::path written = fs::path(testing::TempDir()) / c.reference;
  std::string error;
  ASSERT_TRUE(WritePng(m, written.string(), &error)) << error;
  // The copy comes before the comparison, so an updating run compares the picture with itself.
  if (std::getenv("MIRALUX_UPDATE_REFERENCE_IMAGES"))
    fs::copy_file(written, reference, fs::copy_options::overwrite_existing);
  RgbImage got, want;
  ASSERT_TRUE(ReadPngFile(written, &got, &error)) << error;
  ASSERT_TRUE(ReadPngFile(reference, &want, &error)) << error;
  // The sizes are asserted before the loop, so that At stays within both images.
  ASSERT_EQ(got.width, c.width);
  ASSERT_EQ(got.height, 400);
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      // The count rises only for a differing pixel, and the old value 0 singles out the first one
      // for the message.
      if (!(got.At(x, y) == want.At(x, y)) && differing++ == 0) {
        first_x = x;
        first_y = y;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "first difference at " << first_x << "," << first_y << "; see "
                          << written;
}

INSTANTIATE_TEST_SUITE_P(Modes, PngScreenshot,
                         testing::Values(Case{"screen_80x25_9dot.png", 3, false, false, 720},
                                         Case{"screen_40x25_8dot_bright.png", 1, true, true, 640}));

// Sets no mode, so the pixel sums below rely on the machine starting with 80 columns of 9 dots.
TEST(PngScreenshotBlink, DarkPhaseHidesBlinkingTextAndCursor) {
  pc::MachineConfig config;
  config.home = testing::TempDir();
  pc::Machine m(config);
  DrawKnownScreen(m);
  const fs::path on = fs::path(testing::TempDir()) / "blink_on.png";
  const fs::path off = fs::path(testing::TempDir()) / "blink_off.png";
  std::string error;
  ASSERT_TRUE(WritePng(m, on.string(), &error, true)) << error;
  ASSERT_TRUE(WritePng(m, off.string(), &error, false)) << error;
  RgbImage a, b;
  ASSERT_TRUE(ReadPngFile(on, &a, &error));
  ASSERT_TRUE(ReadPngFile(off, &b, &error));
  // Differences only inside "ALARM" (row 10, columns 8..12) and the cursor.
  int inside = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      // Pixels are turned back into cells: (100, 165) is column 11 of row 10, inside the word. The
      // cursor covers x 90..98 and y 394..395.
      const bool in_alarm = y / 16 == 10 && x / 9 >= 8 && x / 9 <= 12;
      const bool in_cursor = y / 16 == 24 && x / 9 == 10 && y % 16 >= 10 && y % 16 <= 11;
      ASSERT_TRUE(in_alarm || in_cursor) << x << "," << y;
      ++inside;
    }
  }
  // The cursor accounts for at most 9 * 2 = 18 pixels, so passing 50 proves that the word went
  // dark too.
  EXPECT_GT(inside, 50);
}

TEST(PngScreenshotErrors, UnwritablePathIsReported) {
  pc::MachineConfig config;
  config.home = testing::TempDir();
  pc::Machine m(config);
  std::string error;
  EXPECT_FALSE(WritePng(m, "/nonexistent-dir/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
}

}  // namespace
}  // namespace host
