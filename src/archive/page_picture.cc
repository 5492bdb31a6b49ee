#include "archive/page_picture.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/screen_frame.h"
#include "pc/machine.h"
#include "program/display/char_tables.h"
#include "program/display/mosaic_font.h"

namespace archive {
namespace {

constexpr int kGlyphLines = miralux::kGlyphLines;

// Scan lines that end a block row of a mosaic (5, 6 and 5 lines), and the
// leftmost dot of each block column: a separated mosaic leaves them dark.
constexpr bool IsBlockBottomLine(int line) { return line == 4 || line == 10 || line == 15; }
constexpr uint8_t kSeparatedColumns = 0x77;

miralux::GlyphLines LetterGlyph(char32_t letter) {
  miralux::GlyphLines lines{};
  if (letter == U' ') return lines;
  if (letter == U'█') {
    lines.fill(0xFF);
    return lines;
  }
  const uint8_t* rom = pc::Machine::RomFont();
  if (letter > U' ' && letter < 0x7F) {
    std::memcpy(lines.data(), rom + letter * kGlyphLines, kGlyphLines);
    return lines;
  }
  return miralux::NationalGlyph(letter, rom);
}

// One frame of the program's screen in 40 columns, holding the rows it has
// room for in its 256 glyph codes.
class FrameBuilder {
 public:
  explicit FrameBuilder(const ScreenLook& look) {
    frame_.columns = kPageColumns;
    frame_.cells.assign(kPageColumns * host::ScreenFrame::kRows, ' ');
    frame_.font.assign(256 * host::ScreenFrame::kGlyphBytes, 0);
    frame_.palette = ScreenPalette(look);
    frame_.cell_width = look.eight_dot_cells ? 8 : 9;
    frame_.line_graphics = false;  // no frame lines on a page
  }

  // Puts a row in; false when its glyphs no longer fit the font.
  bool AddRow(const std::array<Cell, kPageColumns>& cells, int row, bool revealed) {
    std::array<miralux::GlyphLines, kPageColumns> glyphs;
    std::map<miralux::GlyphLines, uint8_t> added;
    for (int column = 0; column < kPageColumns; ++column) {
      glyphs[column] = CellGlyph(cells[column], revealed);
      if (!codes_.count(glyphs[column])) added.emplace(glyphs[column], 0);
    }
    if (codes_.size() + added.size() > 256) return false;
    for (int column = 0; column < kPageColumns; ++column) {
      auto [it, is_new] = codes_.emplace(glyphs[column], static_cast<uint8_t>(codes_.size()));
      if (is_new) {
        std::memcpy(&frame_.font[it->second * host::ScreenFrame::kGlyphBytes],
                    glyphs[column].data(), kGlyphLines);
      }
      frame_.cells[row * kPageColumns + column] =
          static_cast<uint16_t>(it->second | CellAttribute(cells[column]) << 8);
    }
    return true;
  }

  const host::ScreenFrame& frame() const { return frame_; }

 private:
  host::ScreenFrame frame_;
  std::map<miralux::GlyphLines, uint8_t> codes_;
};

void CopyRows(const host::RgbImage& from, int first, int last, host::RgbImage& to) {
  const size_t row_bytes = static_cast<size_t>(from.width) * 3 * kGlyphLines;
  std::copy(from.pixels.begin() + first * row_bytes, from.pixels.begin() + (last + 1) * row_bytes,
            to.pixels.begin() + first * row_bytes);
}

}  // namespace

std::array<host::Rgb, 16> ScreenPalette(const ScreenLook& look) {
  // The program sets three palette registers for the page's colours:
  // yellow (6), white (7) and red (4), brighter when the setup asks.
  std::array<host::Rgb, 16> palette = host::StandardTextPalette();
  palette[6] = host::EgaColour(look.bright_colours ? 0x3E : 0x06);
  palette[7] = host::EgaColour(look.bright_colours ? 0x3F : 0x07);
  palette[4] = host::EgaColour(look.bright_colours ? 0x24 : 0x04);
  return palette;
}

uint8_t CellAttribute(const Cell& cell) {
  const uint8_t bright = (cell.foreground == 3 || cell.foreground == 7) ? 0x08 : 0;
  return static_cast<uint8_t>((cell.flash ? 0x80 : 0) |
                              miralux::kTeletextToPcColour[cell.background] << 4 |
                              miralux::kTeletextToPcColour[cell.foreground] | bright);
}

miralux::GlyphLines CellGlyph(const Cell& cell, bool revealed) {
  miralux::GlyphLines glyph{};
  if (cell.conceal && !revealed) return glyph;
  if (cell.mosaic >= 0) {
    glyph = miralux::MosaicGlyph(static_cast<uint8_t>(cell.mosaic));
    if (cell.separated) {
      for (int line = 0; line < kGlyphLines; ++line)
        glyph[line] = IsBlockBottomLine(line) ? 0 : glyph[line] & kSeparatedColumns;
    }
  } else {
    glyph = LetterGlyph(cell.letter);
  }
  if (cell.height == CellHeight::kNormal) return glyph;
  const int first = cell.height == CellHeight::kTop ? 0 : kGlyphLines / 2;
  miralux::GlyphLines stretched{};
  for (int line = 0; line < kGlyphLines; ++line) stretched[line] = glyph[first + line / 2];
  return stretched;
}

host::RgbImage PagePicture(const PageCells& page, const ScreenLook& look, bool revealed) {
  host::RgbImage picture;
  int first = 0;
  while (first < kPageRows) {
    FrameBuilder builder(look);
    int row = first;
    while (row < kPageRows && builder.AddRow(page.rows[row], row, revealed)) ++row;
    const host::RgbImage drawn = host::RenderScreenImage(builder.frame());
    if (picture.pixels.empty()) {
      picture.width = drawn.width;
      picture.height = kPageRows * kGlyphLines;
      picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    }
    CopyRows(drawn, first, row - 1, picture);
    first = row;
  }
  return picture;
}

}  // namespace archive
