// The main menu: the page on the left half and the 16-line menu on the right
// (80 columns), or the page over the whole screen with the menu answering
// keys unseen (40 columns). Also the page-number input other dialogs use.
#pragma once

#include <cstdint>

#include "program/driver/page_number.h"
#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Runs until the user confirms quitting.
void MainMenuLoop(Program& p);
// Lays the menu out for mode 3 (80 columns) or 1 (40 columns).
void ShowMainMenu(Program& p, uint16_t mode);
void HideMainMenu(Program& p);
// A small window at (x, y) to type a page number; `key` gets Enter or Esc,
// `page` changes only on a valid Enter ("*" and "0".."8" first, then "*" or
// hexadecimal digits; callers check the range).
void EnterPageNumber(Program& p, uint16_t x, uint16_t y, PageNumber& page, KeyCode& key);
// Runs the command of main menu line n (1..16); other numbers do nothing.
void RunMainMenuLine(Program& p, uint16_t line);

}  // namespace miralux
