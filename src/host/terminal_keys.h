// Terminal keys as BIOS keyboard words (scan code << 8 | character), the
// way a PC keyboard with its BIOS would have delivered them.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

// A character the terminal delivered (already decoded from UTF-8): Enter,
// Esc, Backspace, Tab, control keys, and every character code page 437 has.
// Nothing for characters the PC cannot show.
std::optional<uint16_t> KeyWordForCharacter(char32_t character);

// A curses function key code (KEY_UP, KEY_F(1), ...); nothing for codes a
// PC keyboard has no key for.
std::optional<uint16_t> KeyWordForFunctionKey(int curses_key);

}  // namespace host
