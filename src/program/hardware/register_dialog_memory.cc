// Register 8 of the register dialog: bytes of a page memory listed in
// hexadecimal, or text written into it.
#include "program/driver/page_number.h"
#include "program/hardware/decoder.h"
#include "program/hardware/i2c_bus.h"
#include "program/hardware/register_dialog_parts.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux::register_dialog {

std::string ListingLine(uint8_t row, uint8_t column, int i, const uint8_t* bytes) {
  const int position = column + 8 * i;
  int r = (position / 40) % 25 + row;
  // The labels count rows within the area the read started in: the page
  // rows, the extra row, or the whole memory with the control row.
  r %= row < 24 ? 24 : row == 24 ? 25 : 26;
  std::string line = RightAligned(r, 2) + "," + RightAligned(position % 40, 2) + ": ";
  for (int j = 0; j < 8; ++j) line += HexByteText(bytes[8 * i + j]) + " ";
  return line;
}

std::string DecoderCharacters(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    switch (static_cast<uint8_t>(c)) {
      case 0x8E:
        c = 0x5B;
        break;  // Ä
      case 0x84:
        c = 0x7B;
        break;  // ä
      case 0x9A:
        c = 0x5D;
        break;  // Ü
      case 0x81:
        c = 0x7D;
        break;  // ü
      case 0x99:
        c = 0x5C;
        break;  // Ö
      case 0x94:
        c = 0x7C;
        break;  // ö
      case 0xE1:
        c = 0x7E;
        break;  // ß
      case 0xF8:
        c = 0x60;
        break;  // °
      default:
        break;
    }
  }
  return out;
}

namespace {

struct MemoryAccessState {
  bool mark = false;  // shown and flipped; no transfer depends on it
  bool write = false;
  int32_t count = 8;
};

// A small window with a 2-digit number field; the value is taken only when
// it lies in first..last.
void NumberEntry(Program& p, const Place& at, uint16_t x, uint16_t y, int title, int32_t first,
                 int32_t last, int32_t& value) {
  WindowHandle w = OpenWindow(p, x, y, 9, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, title));
  int32_t entry = value;
  KeyCode key = 0;
  EditNumber(p, w, 1, 2, 14, false, entry, key);
  if (key == kKeyEnter) {
    if (entry >= first && entry <= last)
      value = entry;
    else
      ShowError(p, at.x + 1, at.Y + 2, 4);
  }
  CloseWindow(p, w);
}

void NumberEntry(Program& p, const Place& at, uint16_t x, uint16_t y, int title, int32_t last,
                 uint8_t& value) {
  int32_t v = value;
  NumberEntry(p, at, x, y, title, 0, last, v);
  value = static_cast<uint8_t>(v);
}

// Returns false when the transfer failed.
bool WriteText(Program& p, const Place& at, uint8_t memory, uint8_t row, uint8_t column) {
  WindowHandle w = OpenWindow(p, at.x, at.Y + 6, 32, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 342));
  std::string text;
  KeyCode key = 0;
  EditText(p, w, 1, 30, 14, text, key);
  bool ok = true;
  if (key == kKeyEnter) ok = DecoderWriteText(p, memory, row, column, DecoderCharacters(text));
  CloseWindow(p, w);
  return ok;
}

// Returns false when the transfer failed.
bool ListBytes(Program& p, const Place& at, uint8_t memory, uint8_t row, uint8_t column,
               int count) {
  if (p.acquisition.WorkImages.size() < 2) return false;
  uint8_t* bytes = p.acquisition.WorkImages[1].data();
  const uint8_t pointer[4] = {8, memory, row, column};
  if (!I2cWrite(p, kDecoderWrite, 4, pointer) ||
      !I2cRead(p, kDecoderRead, static_cast<uint16_t>(count), bytes))
    return false;
  const int lines = (count - 1) / 8 + 1;
  WindowHandle w = OpenWindow(p, at.x, at.Y + 1, 33, static_cast<uint16_t>(lines + 2), 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 341));
  WriteFrameText(p, w, 4, MessageText(p, 1));
  for (int i = 0; i < lines; ++i)
    WriteCenteredInWindow(p, w, i + 1, ListingLine(row, column, i, bytes));
  GetKey(p);
  CloseWindow(p, w);
  return true;
}

}  // namespace

void MemoryAccess(Program& p, const Place& at) {
  // The position lives in the entries of registers 8, 9 and 10, which the
  // memory pointer command sets on the chip as well.
  auto& shadow = p.hardware.RegisterShadow;
  uint8_t& memory = shadow[8];
  uint8_t& row = shadow[9];
  uint8_t& column = shadow[10];
  memory = row = column = 0;
  MemoryAccessState s;
  SubDialog d = OpenSubDialog(p, at, 8, 34, 7, 141);
  const auto lines = [&] {
    SetPlainLine(p, d.menu, 1, MenuText(p, 142) + RightAligned(memory, 5));
    SetPlainLine(p, d.menu, 2, MenuText(p, 143) + OnOffWord(p, s.mark));
    SetPlainLine(p, d.menu, 3, MenuText(p, 144) + RightAligned(row, 5));
    SetPlainLine(p, d.menu, 4, MenuText(p, 145) + RightAligned(column, 5));
    SetPlainLine(p, d.menu, 5, MenuText(p, 146) + OnOffWord(p, s.write));
    SetPlainLine(p, d.menu, 6, MenuText(p, 147) + RightAligned(s.count, 3));
  };
  lines();
  ShowSubDialog(p, d, at.x, at.Y);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, d.menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    switch (line) {
      case 1:
        EnterPageMemory(p, at, at.Y + 3, memory);
        break;
      case 2:
        s.mark = !s.mark;
        break;
      case 3:
        NumberEntry(p, at, at.x + 7, at.Y + 5, 338, 25, row);
        break;
      case 4:
        NumberEntry(p, at, at.x + 7, at.Y + 6, 339, 39, column);
        break;
      case 5:
        s.write = !s.write;
        break;
      case 6:
        if (s.write)
          ShowMessage(p, at.x + 1, at.Y + 2, 5);
        else
          NumberEntry(p, at, at.x + 7, at.Y + 8, 340, 1, 80, s.count);
        break;
      default: {
        const bool ok = s.write ? WriteText(p, at, memory, row, column)
                                : ListBytes(p, at, memory, row, column, s.count);
        // Only this transfer's failure is reported; an older failed read of
        // the page memory is no news here.
        if (!ok) {
          p.hardware.PageMemoryReadStatus[memory] = 2;
          ShowError(p, at.x, at.Y + 3, 15);
        }
        break;
      }
    }
    lines();
  }
  CloseSubDialog(p, d);
}

}  // namespace miralux::register_dialog
