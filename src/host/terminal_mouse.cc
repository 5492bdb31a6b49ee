#include "host/terminal_mouse.h"

#include <string>

#include "host/glyphs.h"
#include "host/headless.h"
#include "host/terminal_keys.h"

namespace host {

namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kRightKey = 0x4D00, kLeftKey = 0x4B00;
// In 80 columns the page fills the left half; menus and dialogs lie right.
constexpr int kPageColumns = 40;

bool IsDigit(uint8_t code) { return code >= '0' && code <= '9'; }

// The box-drawing and block codes of code page 437 that frames are made of.
bool IsFrameCode(uint8_t code) { return code >= 0xB3 && code <= 0xDF; }

std::vector<uint16_t> PageNumberKeys(const ScreenFrame& frame, int column, int row) {
  if (!IsDigit(frame.Char(column, row))) return {};
  int first = column, last = column;
  while (first > 0 && IsDigit(frame.Char(first - 1, row))) --first;
  while (last + 1 < frame.columns && IsDigit(frame.Char(last + 1, row))) ++last;
  if (last - first != 2) return {};
  const uint8_t magazine = frame.Char(first, row);
  if (magazine < '1' || magazine > '8') return {};
  std::vector<uint16_t> keys;
  for (int c = first; c <= last; ++c) keys.push_back(*KeyWordForCharacter(frame.Char(c, row)));
  keys.push_back(kEnterKey);
  return keys;
}

// A menu line is a run of cells in one colour (the highlighted line has a
// colour of its own), maybe beginning with the frame: "+ Next page".
std::vector<uint16_t> MenuLineKeys(const ScreenFrame& frame, int column, int row) {
  if (frame.columns != 80 || column < kPageColumns) return {};
  const uint8_t attr = frame.Attr(column, row);
  int first = column;
  while (first > kPageColumns && frame.Attr(first - 1, row) == attr) --first;
  int last = column;
  while (last + 1 < frame.columns && frame.Attr(last + 1, row) == attr) ++last;
  int c = first;
  while (c <= last && (IsFrameCode(frame.Char(c, row)) || frame.Char(c, row) == ' ')) ++c;
  std::string label;
  for (; c <= last && frame.Char(c, row) != ' ' && !IsFrameCode(frame.Char(c, row)); ++c)
    label += static_cast<char>(frame.Char(c, row));
  // The label is followed by the line's text.
  bool has_text = false;
  for (; c <= last && !has_text; ++c)
    has_text = frame.Char(c, row) != ' ' && !IsFrameCode(frame.Char(c, row));
  if (label.empty() || !has_text) return {};
  if (label == ">") return {kRightKey};
  if (label == "<") return {kLeftKey};
  if (label.size() == 1) {
    const std::optional<uint16_t> key =
        KeyWordForCharacter(Cp437ToUnicode(static_cast<uint8_t>(label[0])));
    if (key) return {*key};
    return {};
  }
  if (label[0] == 'F' && label.size() <= 3) {
    const std::optional<uint16_t> key = KeyWordForName(label);
    if (key) return {*key};
  }
  return {};
}

}  // namespace

std::vector<uint16_t> KeysForClick(const ScreenFrame& frame, int column, int row) {
  if (row < 0 || row >= ScreenFrame::kRows || column < 0) return {};
  const int cell = frame.columns == 40 ? column / 2 : column;
  if (cell >= frame.columns) return {};
  std::vector<uint16_t> keys = PageNumberKeys(frame, cell, row);
  if (keys.empty()) keys = MenuLineKeys(frame, cell, row);
  return keys;
}

}  // namespace host
