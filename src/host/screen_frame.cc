/*
 * Copies what the adapter shows into a ScreenFrame for drawing, and turns screen rows into UTF-8
 * text. For text, ScreenRowText passes each code through a mapping function,
 * LoadedFontCharacterMap supplies one that consults the cached glyph map of MachineGlyphs, and
 * TextLeftOnScreen uses both for the whole screen.
 */
#include "host/screen_frame.h"

#include <cstring>
#include <memory>

#include "pc/machine.h"

namespace host {

Rgb EgaColour(uint8_t code) {
  // The two bits add up to 0xFF. Code 0x14 has red's primary bit and green's secondary one and
  // gives AA 55 00, brown.
  auto level = [code](int primary_bit, int secondary_bit) {
    return static_cast<uint8_t>(((code >> primary_bit) & 1) * 0xAA +
                                ((code >> secondary_bit) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

std::array<Rgb, 16> StandardTextPalette() {
  // Entry 6 is 0x14 because the plain 0x06 would show as AA AA 00, a dark yellow.
  static constexpr uint8_t kCodes[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::array<Rgb, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = EgaColour(kCodes[i]);
  return palette;
}

}  // namespace host

namespace host {

ScreenFrame CaptureScreen(pc::Machine& machine) {
  ScreenFrame frame;
  pc::Vga& vga = machine.vga();
  frame.columns = machine.ScreenColumns();
  frame.cells.resize(frame.columns * ScreenFrame::kRows);
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      frame.cells[row * frame.columns + column] = static_cast<uint16_t>(
          machine.ScreenChar(column, row) | machine.ScreenAttr(column, row) << 8);
    }
  }
  frame.font.resize(256 * ScreenFrame::kGlyphBytes);
  for (int code = 0; code < 256; ++code) {
    // The glyphs are copied, so a font loaded later does not alter a frame already taken.
    std::memcpy(&frame.font[code * ScreenFrame::kGlyphBytes], vga.Glyph(static_cast<uint8_t>(code)),
                ScreenFrame::kGlyphBytes);
  }
  for (int colour = 0; colour < 16; ++colour) {
    const pc::Rgb rgb = vga.TextColour(colour);
    frame.palette[colour] = Rgb{rgb.r, rgb.g, rgb.b};
  }
  frame.cell_width = vga.CellWidth();
  // Attribute mode control: bit 3 blink, bit 2 line graphics.
  frame.blink_enabled = (vga.attribute(0x10) & 0x08) != 0;
  frame.line_graphics = (vga.attribute(0x10) & 0x04) != 0;
  frame.cursor_visible = machine.CursorVisible();
  frame.cursor_column = machine.cursor_column();
  frame.cursor_row = machine.cursor_row();
  // Only the low five bits are a scan line. A start of 0x20, which hides the cursor, becomes 0
  // here; cursor_visible carries the hiding.
  frame.cursor_start = machine.cursor_start_line() & 0x1F;
  frame.cursor_end = machine.cursor_end_line() & 0x1F;
  return frame;
}

const GlyphMap& MachineGlyphs::Get(pc::Machine& machine) {
  pc::Vga& vga = machine.vga();
  // The flag forces the first build, since the adapter's count could equal the initial 0.
  if (!valid_ || generation_ != vga.generation()) {
    uint8_t font[256 * ScreenFrame::kGlyphBytes];
    for (int code = 0; code < 256; ++code) {
      std::memcpy(&font[code * ScreenFrame::kGlyphBytes], vga.Glyph(static_cast<uint8_t>(code)),
                  ScreenFrame::kGlyphBytes);
    }
    map_ = BuildGlyphMap(font, ScreenFrame::kGlyphBytes, pc::Machine::RomFont());
    generation_ = vga.generation();
    valid_ = true;
  }
  return map_;
}

std::function<char32_t(pc::Machine&, uint8_t)> LoadedFontCharacterMap() {
  // Copies of the returned function share this one cache. It compares the generation number alone,
  // so a function should stay with one machine.
  auto glyphs = std::make_shared<MachineGlyphs>();
  return
      [glyphs](pc::Machine& machine, uint8_t code) { return glyphs->Get(machine).character[code]; };
}

std::string ScreenRowText(pc::Machine& machine, int row,
                          const std::function<char32_t(pc::Machine&, uint8_t)>& map) {
  int last = machine.ScreenColumns() - 1;
  // Code 0 counts as a blank like the space. On a blank row last ends at -1 and the result is
  // empty.
  while (last >= 0 && (machine.ScreenChar(last, row) == ' ' || machine.ScreenChar(last, row) == 0))
    --last;
  std::string line;
  for (int col = 0; col <= last; ++col) {
    const uint8_t code = machine.ScreenChar(col, row);
    AppendUtf8(map ? map(machine, code) : Cp437ToUnicode(code), line);
  }
  return line;
}

std::string TextLeftOnScreen(pc::Machine& machine) {
  const auto map = LoadedFontCharacterMap();
  std::vector<std::string> rows;
  for (int row = 0; row < ScreenFrame::kRows; ++row)
    rows.push_back(ScreenRowText(machine, row, map));
  // The range is half open: text on rows 10 and 12 gives first 10 and end 13, and the empty row 11
  // between them is kept. On a blank screen both are 25 and no line is added.
  size_t first = 0, end = rows.size();
  while (first < end && rows[first].empty()) ++first;
  while (end > first && rows[end - 1].empty()) --end;
  std::string text;
  for (size_t i = first; i < end; ++i) text += rows[i] + "\n";
  return text;
}

}  // namespace host
