// The terminal's mouse, as keys: a click becomes the keys a user would type
// for what was clicked, so the program never hears of a mouse.
//   - A three-digit page number (100..899) anywhere on the screen: its three
//     digits and Enter, which go to that page.
//   - A menu line (in 80 columns, right of the page): the key its label names.
//     Menu lines start with their key: a character ("+ Next page"), a
//     function key ("F1 Help"), or > and < for the cursor keys.
// Anything else gives no key.
#pragma once

#include <cstdint>
#include <vector>

#include "host/screen_frame.h"

namespace host {

// `column` and `row` are the terminal cell clicked (0-based, 80 x 25; a
// 40-column screen takes two terminal columns a cell).
std::vector<uint16_t> KeysForClick(const ScreenFrame& frame, int column, int row);

}  // namespace host
