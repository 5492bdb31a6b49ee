// Pages as pictures, drawn as the program's screen draws them in 40 columns:
// the glyphs of its character set (the built-in font, the national letters
// and the mosaics), 9- or 8-dot cells at double width, the text palette the
// program sets, flashing text in its visible phase and concealed text
// hidden. Separated mosaics and double height, which the screen does not
// know, are drawn from the same glyphs.
#pragma once

#include <array>
#include <cstdint>

#include "archive/page_cells.h"
#include "host/png_render.h"
#include "program/display/national_glyphs.h"

namespace archive {

// What the user's setup chooses for the screen.
struct ScreenLook {
  bool bright_colours = false;
  bool eight_dot_cells = false;
};

// The 16 text colours the program's screen shows.
std::array<host::Rgb, 16> ScreenPalette(const ScreenLook& look);

// The PC text attribute of a cell: teletext yellow and white in their bright
// forms, as on the program's screen; flashing cells blink.
uint8_t CellAttribute(const Cell& cell);

// The 16 scan lines a cell draws (8 dots each, bit 7 the leftmost):
// letters from the built-in font or the national glyphs, mosaics as the
// character set has them (separated ones with a gap at the left and below
// each block), halves of double-height characters stretched.
miralux::GlyphLines CellGlyph(const Cell& cell, bool revealed);

// The 24 rows of a page: 720 x 384 pixels with 9-dot cells, 640 x 384 with
// 8-dot ones.
host::RgbImage PagePicture(const PageCells& page, const ScreenLook& look, bool revealed = false);

}  // namespace archive
