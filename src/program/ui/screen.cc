/*
 * Converts 1-based column and row positions into byte offsets in the text page and reads or writes
 * a cell's two bytes there, the character at the even offset and its attribute right after it. The
 * cell calls share ScreenSegment and ScreenColumns, so both must match the video mode before
 * anything is drawn; SetScreenMode sets them together with the mode. SaveRect and RestoreRect walk
 * the cells in the same order and so agree on the buffer layout. The cursor calls go to the
 * machine instead of screen memory.
 */
#include "program/ui/screen.h"

#include "program/program.h"

namespace miralux {
namespace {

// Byte offset of a cell in screen memory; real-mode offsets wrap at 64 KB.
uint16_t CellOffset(Program& p, int x, int y) {
  // With 80 columns, position (3, 2) is 80 + 2 = 82 cells from the start, so its character is at
  // offset 164 and its attribute at 165.
  return static_cast<uint16_t>(((y - 1) * p.ui.ScreenColumns + (x - 1)) * 2);
}

}  // namespace

uint8_t GetVideoMode(Program& p) { return p.machine.Peek(0x40, 0x49); }

void SetScreenMode(Program& p, uint8_t mode, uint8_t fg, uint8_t bg) {
  p.machine.SetVideoMode(mode);
  p.ui.ScreenSegment = mode == 7 ? 0xB000 : 0xB800;
  p.ui.ScreenColumns = mode == 1 ? 40 : 80;
  p.ui.ScreenRows = 25;
  const uint8_t attr = MakeAttr(fg, bg);
  for (int cell = 0; cell < 80 * 25; ++cell) {
    // The odd offsets hold the attributes, so this loop leaves the characters as the mode switch
    // left them.
    p.machine.Poke(p.ui.ScreenSegment, static_cast<uint16_t>(cell * 2 + 1), attr);
  }
  p.ui.ConsoleAttribute = attr;
  HideCursor(p);
}

std::pair<uint8_t, uint8_t> GetAttr(Program& p, int x, int y) {
  const uint8_t attr = ScreenAttrAt(p, x, y);
  // The background takes all four high bits, so it can range from 0 to 15.
  return {static_cast<uint8_t>(attr & 0x0F), static_cast<uint8_t>(attr >> 4)};
}

uint8_t ScreenCharAt(Program& p, int x, int y) {
  return p.machine.Peek(p.ui.ScreenSegment, CellOffset(p, x, y));
}

uint8_t ScreenAttrAt(Program& p, int x, int y) {
  return p.machine.Peek(p.ui.ScreenSegment, static_cast<uint16_t>(CellOffset(p, x, y) + 1));
}

void PutCell(Program& p, int x, int y, uint8_t ch, uint8_t attr) {
  const uint16_t offset = CellOffset(p, x, y);
  p.machine.Poke(p.ui.ScreenSegment, offset, ch);
  p.machine.Poke(p.ui.ScreenSegment, static_cast<uint16_t>(offset + 1), attr);
}

void PutChar(Program& p, int x, int y, uint8_t ch) {
  p.machine.Poke(p.ui.ScreenSegment, CellOffset(p, x, y), ch);
}

void PutAttr(Program& p, int x, int y, uint8_t attr) {
  p.machine.Poke(p.ui.ScreenSegment, static_cast<uint16_t>(CellOffset(p, x, y) + 1), attr);
}

void FillAttr(Program& p, int x, int y, int width, int height, uint8_t attr) {
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) PutAttr(p, x + col, y + row, attr);
  }
}

void FillChars(Program& p, int x, int y, int width, int height, uint8_t ch) {
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) PutChar(p, x + col, y + row, ch);
  }
}

void SaveRect(Program& p, int x, int y, int width, int height, uint8_t* buffer) {
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const uint16_t offset = CellOffset(p, x + col, y + row);
      *buffer++ = p.machine.Peek(p.ui.ScreenSegment, offset);
      *buffer++ = p.machine.Peek(p.ui.ScreenSegment, static_cast<uint16_t>(offset + 1));
    }
  }
}

// Width and height must equal those of the save, or cells land in the wrong rows; x and y may
// differ, which moves the picture.
void RestoreRect(Program& p, int x, int y, int width, int height, const uint8_t* buffer) {
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      PutCell(p, x + col, y + row, buffer[0], buffer[1]);
      buffer += 2;
    }
  }
}

void WriteText(Program& p, int x, int y, size_t maxLength, uint8_t attr, const std::string& text) {
  size_t n = text.size();
  if (maxLength != 0 && maxLength < n) n = maxLength;
  // Cells follow each other in memory, so a long text wraps onto the next row.
  const int start = (y - 1) * p.ui.ScreenColumns + (x - 1);
  for (size_t i = 0; i < n; ++i) {
    const uint16_t offset = static_cast<uint16_t>((start + static_cast<int>(i)) * 2);
    p.machine.Poke(p.ui.ScreenSegment, offset, static_cast<uint8_t>(text[i]));
    p.machine.Poke(p.ui.ScreenSegment, static_cast<uint16_t>(offset + 1), attr);
  }
}

void WriteCentered(Program& p, int x, int width, int y, uint8_t attr, const std::string& text) {
  const int length = static_cast<int>(text.size());
  // An odd leftover cell goes to the right: 7 characters in 10 columns start at x + 1, with two
  // cells free after them.
  const int start = length > width ? x : x + (width - length) / 2;
  WriteText(p, start, y, 0, attr, text);
}

void HideCursor(Program& p) { p.machine.SetCursorShape(15, 0); }

void SetCursorShape(Program& p, uint8_t start, uint8_t end) {
  p.machine.SetCursorShape(start, end);
}

void SetCursorPos(Program& p, int x, int y) {
  p.machine.SetCursorPosition(static_cast<uint8_t>(x - 1), static_cast<uint8_t>(y - 1));
}

}  // namespace miralux
