#include "archive/page_cells.h"

#include <bit>

#include "host/glyphs.h"
#include "program/display/char_tables.h"

namespace archive {
namespace {

// A mosaic as it stands in a cell, for holding.
struct Mosaic {
  int8_t blocks = 0;
  bool separated = false;
};

bool IsMosaicCode(uint8_t code) { return (code >= 0x20 && code <= 0x3F) || code >= 0x60; }

// The spacing-attribute state of one row; every row starts afresh.
struct RowState {
  bool mosaic = false;
  bool hold = false;
  bool separated = false;
  bool double_height = false;
  Mosaic held;
  Cell look;  // colours and attributes of the next cell

  // A held mosaic lasts while the mode and the size stay as they are.
  void SetMosaic(bool on) {
    if (on != mosaic) held = Mosaic{};
    mosaic = on;
  }
  void SetDoubleHeight(bool on) {
    if (on != double_height) held = Mosaic{};
    double_height = on;
  }

  // Applies spacing attribute `code` (0x00..0x1F); as on the program's
  // screen, the change shows in the attribute's own cell already.
  void Apply(uint8_t code, bool double_height_allowed) {
    if (code <= 0x07 || (code >= 0x10 && code <= 0x17)) {
      SetMosaic(code >= 0x10);
      look.foreground = code & 0x07;
      look.conceal = false;
      return;
    }
    switch (code) {
      case 0x08:
        look.flash = true;
        break;
      case 0x09:
        look.flash = false;
        break;
      case 0x0C:
        SetDoubleHeight(false);
        break;
      case 0x0D:
        SetDoubleHeight(double_height_allowed);
        break;
      case 0x18:
        look.conceal = true;
        break;
      case 0x19:
        separated = false;
        break;
      case 0x1A:
        separated = true;
        break;
      case 0x1C:
        look.background = 0;
        break;
      case 0x1D:
        look.background = look.foreground;
        break;
      case 0x1E:
        hold = true;
        break;
      case 0x1F:
        hold = false;
        break;
      default:
        break;
    }
  }
};

// Decodes one row; true when any of its cells is in double height.
bool DecodeRow(const miralux::PageImage& image, int row, miralux::NationalSet set,
               std::array<Cell, kPageColumns>& cells) {
  // Double height needs the row below, and the header has no room for it.
  const bool double_height_allowed = row >= 1 && row < kPageRows - 1;
  RowState s;
  bool any_double = false;
  for (int column = 0; column < kPageColumns; ++column) {
    const uint8_t code = DisplayedCode(image[row * kPageColumns + column]);
    Cell cell;
    if (code >= 0x20) {
      cell = s.look;
      if (s.mosaic && IsMosaicCode(code)) {
        s.held = Mosaic{static_cast<int8_t>(miralux::MosaicBlocks(code)), s.separated};
        cell.mosaic = s.held.blocks;
        cell.separated = s.held.separated;
      } else {
        cell.letter = miralux::TeletextUnicode(set, code);
      }
    } else {
      s.Apply(code, double_height_allowed);
      cell = s.look;
      if (s.mosaic && s.hold) {
        cell.mosaic = s.held.blocks;
        cell.separated = s.held.separated;
      }
    }
    if (s.double_height) {
      cell.height = CellHeight::kTop;
      any_double = true;
    }
    cells[column] = cell;
  }
  return any_double;
}

}  // namespace

uint8_t DisplayedCode(uint8_t stored) {
  if (stored < 0x80) return stored;
  return (std::popcount(stored) & 1) ? static_cast<uint8_t>(stored & 0x7F) : 0x20;
}

PageCells DecodePage(const miralux::PageImage& image) {
  PageCells page;
  page.set = miralux::PageNationalSet(image, 0);
  for (int row = 0; row < kPageRows; ++row) {
    page.double_height[row] = DecodeRow(image, row, page.set, page.rows[row]);
    if (!page.double_height[row]) continue;
    // The row below shows the lower halves, and blanks in the background of
    // the characters above that are of normal size.
    std::array<Cell, kPageColumns>& below = page.rows[row + 1];
    for (int column = 0; column < kPageColumns; ++column) {
      const Cell& above = page.rows[row][column];
      if (above.height == CellHeight::kTop) {
        below[column] = above;
        below[column].height = CellHeight::kBottom;
      } else {
        below[column] = Cell{};
        below[column].foreground = above.foreground;
        below[column].background = above.background;
      }
    }
    ++row;
  }
  return page;
}

std::string RowText(const PageCells& page, int row) {
  std::string text;
  size_t kept = 0;
  for (const Cell& cell : page.rows[row]) {
    const bool blank = cell.mosaic >= 0 || cell.height == CellHeight::kBottom || cell.letter == 0;
    host::AppendUtf8(blank ? U' ' : cell.letter, text);
    if (!blank && cell.letter != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace archive
