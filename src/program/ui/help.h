// The help viewer: a stack of help file names that mirrors the nesting of
// menus, and a scrollable window showing the innermost menu's help file.
#pragma once

#include <cstdint>
#include <string>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Makes name (cut to 20 characters) the current help file; ignored when 16
// names are stacked already.
void PushHelp(Program& p, const std::string& name);
void PopHelp(Program& p);
// Shows the current help file at (x, y) with the given height (0: as high
// as the text needs), or the no-help box.
void ShowHelp(Program& p, uint16_t x, uint16_t y, uint16_t height);
// Reads a help file into a new menu: title, footer, then "key,text" lines.
// width or lines 0 are taken from the file. Returns 0 when the file cannot
// be opened.
MenuHandle LoadMenuFile(Program& p, uint16_t width, uint16_t lines, const std::string& fileName);
// Shows a menu's lines as scrollable text until Esc.
void ViewText(Program& p, MenuHandle menu, uint16_t x, uint16_t y, uint16_t height, uint8_t fg,
              uint8_t bg, int8_t shadow, uint8_t frame);

}  // namespace miralux
