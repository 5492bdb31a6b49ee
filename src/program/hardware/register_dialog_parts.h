// Pieces of the decoder register dialog shared by its sub-dialogs: where
// they stand, their notice box and menu, and the page memory entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "program/acquisition/acquisition_state.h"
#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

namespace register_dialog {

inline const KeySet kEndKeys{kKeyEnter, kKeyEsc};

// The dialog's main menu corner x and the row Y below it where every
// sub-dialog is placed, and the scan flags of the acquisition page memories
// as they were when the dialog opened.
struct Place {
  uint16_t x = 0;
  uint16_t Y = 0;
  std::array<bool, kAcquisitionMemories> scanEnabled{};
};

// " " and the on or off text.
std::string OnOffWord(const Program& p, bool on);
// value right-aligned in `width` positions.
std::string RightAligned(int value, int width);
// A menu line without a hot key.
void SetPlainLine(Program& p, MenuHandle menu, uint16_t n, const std::string& text);

// The notice box naming the register and the sub-dialog's menu (not yet
// shown); the last line is the write or execute line.
struct SubDialog {
  WindowHandle notice = 0;
  MenuHandle menu = 0;
};
SubDialog OpenSubDialog(Program& p, const Place& at, int reg, uint16_t width, uint16_t lines,
                        int title);
void ShowSubDialog(Program& p, const SubDialog& d, uint16_t x, uint16_t y);
void CloseSubDialog(Program& p, SubDialog& d);

// A one-digit field 0..7 at (x + 5, row); a blank field or Esc keeps the
// number.
void EnterPageMemory(Program& p, const Place& at, uint16_t row, uint8_t& number);

// The sub-dialogs of registers 2, 4 and 8.
void PageRequestTest(Program& p, const Place& at);
void DisplayMemoryRegister(Program& p, const Place& at);
void MemoryAccess(Program& p, const Place& at);

// One line of the memory listing: the position of bytes 8i.. of a read
// that started at (row, column), and 8 bytes in hexadecimal.
std::string ListingLine(uint8_t row, uint8_t column, int i, const uint8_t* bytes);
// The PC's German letters as the decoder's national characters.
std::string DecoderCharacters(const std::string& text);

}  // namespace register_dialog
}  // namespace miralux
