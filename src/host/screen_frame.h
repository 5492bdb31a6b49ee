// One picture of the emulated text screen, as the front ends draw it: the
// visible cells, the adapter's glyphs, colours and cell width, and the
// hardware cursor. Taking the picture is the only place the front ends look
// into the machine, so the drawing itself can be tested without one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/glyphs.h"

namespace host {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ScreenFrame {
  static constexpr int kRows = 25;
  static constexpr int kGlyphBytes = 32;  // font memory keeps 32 lines a glyph
  static constexpr int kGlyphLines = 16;  // of which the text modes show 16

  int columns = 80;  // 40 or 80
  // columns x kRows cells, row after row: character | attribute << 8.
  std::vector<uint16_t> cells;
  // 256 glyphs of kGlyphBytes bytes (plane 2, font block 0).
  std::vector<uint8_t> font;
  // The colour each of the 16 attribute colours shows.
  std::array<Rgb, 16> palette{};
  int cell_width = 9;         // 8 or 9 pixels
  bool blink_enabled = true;  // attribute bit 7 blinks (else bright background)
  bool line_graphics = true;  // 9-dot cells continue codes 0xC0..0xDF
  bool cursor_visible = false;
  int cursor_column = 0, cursor_row = 0;
  int cursor_start = 14, cursor_end = 15;  // scan lines

  uint8_t Char(int column, int row) const { return cells[row * columns + column] & 0xFF; }
  uint8_t Attr(int column, int row) const { return cells[row * columns + column] >> 8; }
  const uint8_t* Glyph(uint8_t code) const { return font.data() + code * kGlyphBytes; }
};

// The colours of the standard VGA text palette (brown at 6, the bright
// colours at 8..15), as the adapter shows them after a mode set.
std::array<Rgb, 16> StandardTextPalette();

// The RGB a 6-bit EGA colour code shows (bits 0..2 blue, green, red at two
// thirds, bits 3..5 the same at one third), as the default DAC has it.
Rgb EgaColour(uint8_t code);

}  // namespace host

namespace pc {
class Machine;
}

namespace host {

// The picture of the machine's screen as it is now.
ScreenFrame CaptureScreen(pc::Machine& machine);

// How a screen code shows as text with the machine's loaded font: sextants
// for redrawn glyphs, code page 437 otherwise (for the headless screen
// text). The returned function keeps its own glyph cache.
std::function<char32_t(pc::Machine&, uint8_t)> LoadedFontCharacterMap();

// One screen row as UTF-8 text through `map` (code page 437 without one),
// trailing blanks left out.
std::string ScreenRowText(pc::Machine& machine, int row,
                          const std::function<char32_t(pc::Machine&, uint8_t)>& map);

// What the program left on the screen when it ended, as the console of the
// PC would go on showing it: the rows from the first to the last that hold
// anything, one a line; "" for a blank screen (the program cleared it on a
// normal end).
std::string TextLeftOnScreen(pc::Machine& machine);

// The glyph map of the machine's loaded font, rebuilt only when the adapter
// reports a change.
class MachineGlyphs {
 public:
  const GlyphMap& Get(pc::Machine& machine);

 private:
  bool valid_ = false;
  uint64_t generation_ = 0;
  GlyphMap map_;
};

}  // namespace host
