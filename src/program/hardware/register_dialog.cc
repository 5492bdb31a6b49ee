/*
 * Runs the main menu of the register dialog and hands the chosen line to a sub-dialog, returning
 * to the menu when that closes. The bit registers share one table-driven sub-dialog; the helpers
 * defined first also serve the sub-dialogs for registers 2, 4 and 8. Place carries the screen
 * position and the scan flags saved at opening. Register values go through RegisterShadow, from
 * which DecoderWriteRegister sends, so an entry must be set before that call. Help, the covered
 * flag and the scan flags are put back at the end.
 */
#include "program/hardware/register_dialog.h"

#include "program/hardware/decoder.h"
#include "program/hardware/register_dialog_parts.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace register_dialog {

std::string OnOffWord(const Program& p, bool on) { return " " + MenuText(p, on ? 348 : 349); }

std::string RightAligned(int value, int width) {
  std::string text = std::to_string(value);
  // A value wider than the field is kept whole. With width 3, 12 becomes " 12" and so "Register
  // 12" in the notice box.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void SetPlainLine(Program& p, MenuHandle menu, uint16_t n, const std::string& text) {
  SetMenuLine(p, menu, n, " , " + text);
}

SubDialog OpenSubDialog(Program& p, const Place& at, int reg, uint16_t width, uint16_t lines,
                        int title) {
  SubDialog d;
  d.notice = OpenNoticeBox(p, at.x + 5, at.Y - 6, "", "Register" + RightAligned(reg, 3));
  d.menu = DefineMenu(p, width, lines, 1, 4, MenuText(p, title), MenuText(p, 93));
  SetPlainLine(p, d.menu, lines, MenuText(p, 94));
  return d;
}

// Separate from OpenSubDialog so that the caller can fill in the value lines before the menu
// appears.
void ShowSubDialog(Program& p, const SubDialog& d, uint16_t x, uint16_t y) {
  ShowMenu(p, x, y, 0, 1, 15, 1, 0, 7, d.menu, 2, 12);
}

void CloseSubDialog(Program& p, SubDialog& d) {
  FreeMenu(p, d.menu);
  CloseWindow(p, d.notice);
}

void EnterPageMemory(Program& p, const Place& at, uint16_t row, uint8_t& number) {
  WindowHandle w = OpenWindow(p, at.x + 5, row, 16, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 336));
  CharSet allowed;
  allowed.AddRange('0', '7');
  std::string text(1, static_cast<char>('0' + number));
  KeyCode key = 0;
  EditCharset(p, w, 1, 1, 14, allowed, text, key);
  // A blank fails this range check, and so does an empty text, whose text[0] is a null character;
  // number then stays as it was.
  if (key == kKeyEnter && text[0] >= '0' && text[0] <= '7')
    number = static_cast<uint8_t>(text[0] - '0');
  CloseWindow(p, w);
}

namespace {

struct BitRegister {
  int reg;
  uint16_t width;
  int title;
  // Text number of bit 0; bit n uses firstLine + n. Registers 5 and 6 share texts 121 to 128.
  int firstLine;
};
// The index is not the register number: entry 2 is register 5, entry 4 register 7. RegisterDialog
// picks entries by index, so their order matters.
constexpr BitRegister kBitRegisters[] = {
    {0, 33, 95, 96}, {1, 34, 104, 105}, {5, 32, 119, 121}, {6, 32, 120, 121}, {7, 34, 129, 130},
};

void BitLine(Program& p, const BitRegister& r, MenuHandle menu, int bit, uint8_t w) {
  SetPlainLine(p, menu, static_cast<uint16_t>(bit + 1),
               MenuText(p, r.firstLine + bit) + OnOffWord(p, (w >> bit) & 1));
}

// Bits are flipped in a working copy; only the write line sends it.
void BitRegisterDialog(Program& p, const Place& at, const BitRegister& r) {
  uint8_t& shadow = p.hardware.RegisterShadow[r.reg];
  uint8_t w = shadow;
  SubDialog d = OpenSubDialog(p, at, r.reg, r.width, 9, r.title);
  for (int bit = 0; bit < 8; ++bit) BitLine(p, r, d.menu, bit, w);
  ShowSubDialog(p, d, at.x, at.Y);
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, d.menu, kEndKeys, line, key);
    if (key != kKeyEnter) break;
    if (line <= 8) {
      w ^= static_cast<uint8_t>(1u << (line - 1));
      BitLine(p, r, d.menu, line - 1, w);
      continue;
    }
    // The shadow is set first because the write call is given just the register number. After a
    // failed write it keeps the new value, and the next opening starts from that.
    shadow = w;
    if (!DecoderWriteRegister(p, static_cast<uint8_t>(r.reg))) {
      ShowError(p, at.x, at.Y + 2, 14);
    } else if (r.reg == 7) {
      // Concealed text is drawn hidden exactly while the chip's reveal bit
      // is clear, whoever set the bit.
      p.display.ConcealActive = (w & 0x20) == 0;
    }
    break;
  }
  CloseSubDialog(p, d);
}

void StatusDisplay(Program& p, const Place& at) {
  WindowHandle notice = OpenNoticeBox(p, at.x + 5, at.Y - 6, "", "Register" + RightAligned(12, 3));
  uint8_t status = 0;
  if (!DecoderReadStatus(p, status)) {
    ShowError(p, at.x, at.Y + 3, 16);
  } else {
    WindowHandle w = OpenWindow(p, at.x, at.Y + 6, 35, 6, 15, 1, 2, 2);
    WriteFrameText(p, w, 1, MenuText(p, 280));
    WriteFrameText(p, w, 4, MessageText(p, 1));
    WriteInWindow(p, w, 1, 1, MenuText(p, 281) + OnOffWord(p, status & 0x01));
    WriteInWindow(p, w, 1, 2, MenuText(p, 282) + OnOffWord(p, status & 0x02));
    // Bits 2 to 6 form a counter from 0 to 31: status 0x85 masked gives 0x04 and shows 1, 0x7A
    // gives 0x78 and shows 30.
    WriteInWindow(p, w, 1, 3, MenuText(p, 283) + RightAligned((status & 0x7C) >> 2, 5));
    WriteInWindow(p, w, 1, 4, MenuText(p, 284) + OnOffWord(p, status & 0x80));
    GetKey(p);
    CloseWindow(p, w);
  }
  CloseWindow(p, notice);
}

}  // namespace
}  // namespace register_dialog

void RegisterDialog(Program& p, int x, int y) {
  using namespace register_dialog;
  const bool wasCovered = p.display.PageCovered;
  p.display.PageCovered = true;
  PushHelp(p, "Register.hel");
  Place at;
  at.x = static_cast<uint16_t>(x);
  // Sub-dialogs start 7 rows below the main menu's top; their notice box at at.Y - 6 then lies one
  // row below it.
  at.Y = static_cast<uint16_t>(y + 7);
  for (int m = 0; m < kAcquisitionMemories; ++m)
    at.scanEnabled[m] = p.acquisition.records[m].scanEnabled;

  MenuHandle menu = DefineMenuFromTable(p, 34, 10, 80);
  ShowMenu(p, at.x, static_cast<uint16_t>(y), 0, 1, 14, 1, 0, 7, menu, 2, 9);
  // Declared outside the loop so that the highlight returns to the line last used after a
  // sub-dialog closes.
  uint16_t line = 1;
  for (;;) {
    KeyCode key = 0;
    MenuSelect(p, menu, kEndKeys, line, key);
    if (key == kKeyEsc) break;
    if (key != kKeyEnter) continue;
    switch (line) {
      case 1:
        BitRegisterDialog(p, at, kBitRegisters[0]);
        break;
      case 2:
        BitRegisterDialog(p, at, kBitRegisters[1]);
        break;
      case 3:
        PageRequestTest(p, at);
        break;
      case 4:
        DisplayMemoryRegister(p, at);
        break;
      case 5:
        BitRegisterDialog(p, at, kBitRegisters[2]);
        break;
      case 6:
        BitRegisterDialog(p, at, kBitRegisters[3]);
        break;
      case 7:
        BitRegisterDialog(p, at, kBitRegisters[4]);
        break;
      case 8:
        MemoryAccess(p, at);
        break;
      case 9:
        StatusDisplay(p, at);
        break;
      case 10:
        ShowHelp(p, 10, 5, 19);
        break;
      default:
        break;
    }
  }
  FreeMenu(p, menu);
  // Straight back to what they were: the test of a page request has put
  // its page memory back already, and nothing was requested in between.
  for (int m = 0; m < kAcquisitionMemories; ++m)
    p.acquisition.records[m].scanEnabled = at.scanEnabled[m];
  PopHelp(p);
  // The saved value is restored rather than false, so a caller that had already covered the page
  // finds it still covered.
  p.display.PageCovered = wasCovered;
}

}  // namespace miralux
