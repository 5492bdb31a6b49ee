// Menus: numbered slots holding fixed-width lines with one hot key each,
// shown in a framed window, scrolled with the cursor keys, with arrows on the
// frame where lines are hidden.
#pragma once

#include <cstdint>
#include <string>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Lowest free slot, or 0 when all 17 are taken. Lines start blank without
// hot keys. A menu holds at most as many lines as fit a 64 KB block.
MenuHandle DefineMenu(Program& p, uint16_t width, uint16_t count, uint8_t titlePosition,
                      uint8_t footerPosition, const std::string& title, const std::string& footer);
// Title MenuTexts[first], footer MenuTexts[first + 1], line i from
// MenuTexts[first + 1 + i].
MenuHandle DefineMenuFromTable(Program& p, uint16_t width, uint16_t count, uint16_t first);
// text = key name, comma, display text (line n is 1-based).
void SetMenuLine(Program& p, MenuHandle menu, uint16_t n, const std::string& text);
void FreeMenu(Program& p, MenuHandle& menu);
void FreeAllMenus(Program& p);

// Opens the menu's window at (x, y) (height 0: as high as the lines need)
// and places the highlight on `line` (1-based).
void ShowMenu(Program& p, uint16_t x, uint16_t y, uint16_t height, uint16_t line, uint8_t fg,
              uint8_t bg, uint8_t hfg, uint8_t hbg, MenuHandle menu, int8_t shadow, uint8_t frame);
// Runs the selection until a key whose KeyCode is in endKeys. `line` is
// written only by Enter, Esc (initialTop + 1), a hot key or a global key.
void MenuSelect(Program& p, MenuHandle menu, const KeySet& endKeys, uint16_t& line, KeyCode& key);
void SetMenuCursor(Program& p, MenuHandle menu, uint16_t line);
void HideMenu(Program& p, MenuHandle menu);
void MenuRun(Program& p, uint16_t x, uint16_t y, uint16_t height, uint16_t& line, uint8_t fg,
             uint8_t bg, uint8_t hfg, uint8_t hbg, MenuHandle menu, int8_t shadow, uint8_t frame,
             const KeySet& endKeys, KeyCode& key);

// The defined menu of a slot, or nullptr.
MenuRecord* FindMenu(Program& p, MenuHandle menu);
// Line n (1-based) as stored, padded to the menu width.
std::string MenuLineText(const MenuRecord& m, int n);
// Arrows on the frame columns beside the first and last visible rows.
void DrawScrollMarks(Program& p, const MenuRecord& m);

// A text of one of the tables, or "" for a number outside it.
const std::string& MenuText(const Program& p, int n);

}  // namespace miralux
