// A page image decoded into the 24 x 40 cells a viewer sees: the letter or
// mosaic of every cell with its colours and display attributes. The spacing
// attributes act as on the program's screen (colours, flash, conceal, new
// and black background, hold mosaics, the letters of the page's national
// sub-set); beyond the screen, mosaics come contiguous or separated and rows
// in double height, as on a television.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "program/acquisition/acquisition_state.h"
#include "program/display/national_sets.h"

namespace archive {

constexpr int kPageRows = 24;
constexpr int kPageColumns = 40;

// Which part of a character a cell shows.
enum class CellHeight : uint8_t {
  kNormal,
  kTop,     // upper half of a double-height character
  kBottom,  // its lower half, in the row below
};

struct Cell {
  // The letter shown, U' ' for blanks and mosaics.
  char32_t letter = U' ';
  // The 2 x 3 blocks of a mosaic (see miralux::MosaicBlocks), -1 for a letter.
  int8_t mosaic = -1;
  bool separated = false;
  uint8_t foreground = 7;  // teletext colours 0..7
  uint8_t background = 0;
  bool flash = false;
  bool conceal = false;
  CellHeight height = CellHeight::kNormal;

  bool operator==(const Cell&) const = default;
};

struct PageCells {
  std::array<std::array<Cell, kPageColumns>, kPageRows> rows;
  miralux::NationalSet set = miralux::NationalSet::kGerman;
  // Rows whose characters are drawn in double height over the row below;
  // that row shows their lower halves and nothing of its own.
  std::array<bool, kPageRows> double_height{};
};

// The 7-bit character of a stored page byte as the screen takes it: bytes
// with the parity bit set lose it when their parity is odd and show as a
// blank when it is even; bytes without it are taken as they are.
uint8_t DisplayedCode(uint8_t stored);

// Decodes rows 0..23 of `image`.
PageCells DecodePage(const miralux::PageImage& image);

// The text of a row in UTF-8, blanks at the end left out. Mosaics and the
// lower halves of double-height rows read as blanks; concealed text reads.
std::string RowText(const PageCells& page, int row);

}  // namespace archive
