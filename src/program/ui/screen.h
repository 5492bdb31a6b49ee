// Direct output to the text screen memory: characters and attributes of
// rectangles and texts at 1-based (column, row) positions. Nothing clips:
// text past the last column continues on the next row, and rows beyond the
// visible page address the screen memory behind it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace miralux {

struct Program;

uint8_t GetVideoMode(Program& p);
// Switches the console to a text mode and sets the screen geometry, the
// attribute of the first 80 x 25 cells and the console colours; hides the
// cursor.
void SetScreenMode(Program& p, uint8_t mode, uint8_t fg, uint8_t bg);

constexpr uint8_t MakeAttr(uint8_t fg, uint8_t bg) { return static_cast<uint8_t>(bg * 16 + fg); }
// (foreground, background) of the cell's attribute.
std::pair<uint8_t, uint8_t> GetAttr(Program& p, int x, int y);

uint8_t ScreenCharAt(Program& p, int x, int y);
uint8_t ScreenAttrAt(Program& p, int x, int y);
void PutCell(Program& p, int x, int y, uint8_t ch, uint8_t attr);
void PutChar(Program& p, int x, int y, uint8_t ch);
void PutAttr(Program& p, int x, int y, uint8_t attr);

void FillAttr(Program& p, int x, int y, int width, int height, uint8_t attr);
void FillChars(Program& p, int x, int y, int width, int height, uint8_t ch);
// Copies the rectangle's cells (character, attribute) row after row; the
// buffer holds width * height * 2 bytes.
void SaveRect(Program& p, int x, int y, int width, int height, uint8_t* buffer);
void RestoreRect(Program& p, int x, int y, int width, int height, const uint8_t* buffer);

// Writes min(length, maxLength) characters (maxLength 0: all) in attr.
void WriteText(Program& p, int x, int y, size_t maxLength, uint8_t attr, const std::string& text);
// Writes the whole text centred in width columns from x, or from x when it
// is longer than width.
void WriteCentered(Program& p, int x, int width, int y, uint8_t attr, const std::string& text);

void HideCursor(Program& p);
void SetCursorShape(Program& p, uint8_t start, uint8_t end);
void SetCursorPos(Program& p, int x, int y);

}  // namespace miralux
