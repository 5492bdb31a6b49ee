// The four text tables read from numbered-line files at start-up, message
// and notice boxes, and the program's fatal stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

inline constexpr uint16_t kNoEntry = 9999;

struct NumberedLine {
  int32_t number = kNoEntry;
  std::string text;
};

// Parses one line "<number><separator><text>"; number 9999 when the line
// sets nothing.
NumberedLine ReadNumberedLine(std::string_view line);

// Reads "ERRTEXTE.MLX", "MELDETXT.MLX" and "VTMENUE.MLX" in that order; a
// missing file ends the program with the console message and exit code 1.
void LoadTextResources(Program& p);
void LoadWindowTexts(Program& p, const std::string& fileName);

// A box of 5 rows with a title on the top frame, the text in the middle and
// WindowTexts 2 on the bottom frame; waits for one key, then closes.
void MessageBox(Program& p, uint16_t x, uint16_t y, uint8_t fg, uint8_t bg, int8_t shadow,
                uint8_t frame, const std::string& title, const std::string& text);
void ShowMessage(Program& p, uint16_t x, uint16_t y, int n);
void ShowError(Program& p, uint16_t x, uint16_t y, int n);
// A box that stays open; the caller closes it with CloseWindow.
WindowHandle OpenNoticeBox(Program& p, uint16_t x, uint16_t y, const std::string& title,
                           const std::string& text);

// Frees all menus, shows text in a red box, waits for a key and ends the
// program with exit code 0.
[[noreturn]] void FatalToolkitError(Program& p, const std::string& text);
// Returns when the last file operation succeeded (ioResult 0); otherwise
// restores the built-in font, prints "Dateifehler : " with the number and a
// bell, and ends the program with exit code 1.
void CheckIoResult(Program& p, int ioResult);

// Entry n of a table, "" when n lies outside it.
const std::string& ErrorText(const Program& p, int n);
const std::string& MessageText(const Program& p, int n);
const std::string& WindowText(const Program& p, int n);

}  // namespace miralux
