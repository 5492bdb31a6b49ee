#include "host/png_render.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

// A block graphic: every line lights whole 4-dot halves of the cell, as the
// teletext mosaics of a loaded character set do.
bool IsBlockGlyph(const uint8_t* glyph) {
  bool lit = false;
  for (int line = 0; line < ScreenFrame::kGlyphLines; ++line) {
    const uint8_t bits = glyph[line];
    if ((bits & 0xF0) != 0 && (bits & 0xF0) != 0xF0) return false;
    if ((bits & 0x0F) != 0 && (bits & 0x0F) != 0x0F) return false;
    lit = lit || bits != 0;
  }
  return lit;
}

// Which codes continue their eighth dot into a ninth: the line-drawing codes
// 0xC0..0xDF, as the hardware does it so that frames join up, and block
// graphics, so that a teletext picture joins up in 9-dot cells as it does in
// 8-dot ones.
std::array<bool, 256> NinthDotRepeats(const ScreenFrame& frame) {
  std::array<bool, 256> repeats{};
  if (frame.cell_width == 8) return repeats;
  for (int code = 0; code < 256; ++code) {
    repeats[code] = (frame.line_graphics && code >= 0xC0 && code <= 0xDF) ||
                    IsBlockGlyph(frame.Glyph(static_cast<uint8_t>(code)));
  }
  return repeats;
}

// The pixel row of one glyph line, leftmost pixel in bit 8 when the cell is 9
// dots wide; the ninth dot is blank unless the code repeats the eighth.
uint16_t CellLineBits(const ScreenFrame& frame, const std::array<bool, 256>& repeats, uint8_t code,
                      int line) {
  const uint8_t bits = frame.Glyph(code)[line];
  if (frame.cell_width == 8) return bits;
  return static_cast<uint16_t>(bits << 1 | (repeats[code] ? bits & 1 : 0));
}

}  // namespace

RgbImage RenderScreenImage(const ScreenFrame& frame, bool blink_visible) {
  const int cell_width = frame.cell_width;
  const int scale = frame.columns == 40 ? 2 : 1;
  RgbImage image;
  image.width = frame.columns * cell_width * scale;
  image.height = ScreenFrame::kRows * ScreenFrame::kGlyphLines;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);

  const std::array<bool, 256> repeats = NinthDotRepeats(frame);
  const bool cursor_shown = frame.cursor_visible && blink_visible &&
                            frame.cursor_column < frame.columns &&
                            frame.cursor_row < ScreenFrame::kRows;
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    for (int column = 0; column < frame.columns; ++column) {
      const uint8_t code = frame.Char(column, row);
      const uint8_t attr = frame.Attr(column, row);
      const Rgb fg = frame.palette[attr & 0x0F];
      const Rgb bg = frame.palette[frame.blink_enabled ? (attr >> 4) & 0x07 : attr >> 4];
      const bool hidden = frame.blink_enabled && (attr & 0x80) && !blink_visible;
      const bool cursor_here =
          cursor_shown && column == frame.cursor_column && row == frame.cursor_row;
      for (int line = 0; line < ScreenFrame::kGlyphLines; ++line) {
        uint16_t bits = hidden ? 0 : CellLineBits(frame, repeats, code, line);
        if (cursor_here && line >= frame.cursor_start && line <= frame.cursor_end) {
          bits = 0xFFFF;
        }
        uint8_t* out =
            &image
                 .pixels[(static_cast<size_t>(row * ScreenFrame::kGlyphLines + line) * image.width +
                          column * cell_width * scale) *
                         3];
        for (int dot = cell_width - 1; dot >= 0; --dot) {
          const Rgb& colour = (bits >> dot) & 1 ? fg : bg;
          for (int repeat = 0; repeat < scale; ++repeat) {
            *out++ = colour.r;
            *out++ = colour.g;
            *out++ = colour.b;
          }
        }
      }
    }
  }
  return image;
}

}  // namespace host
