// One-line input fields edited in overwrite mode inside a caller's window,
// and the yes/no question.
#pragma once

#include <cstdint>
#include <string>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Each editor centres a field of `width` in the window on row dy (relative to
// the top frame row) and edits until Enter or Esc, reported in `key` (13 or
// 27). On Esc the variable keeps its value. A starting text longer than the
// field is cut to the field width.
void EditText(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
              std::string& text, KeyCode& key);
void EditDigits(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                std::string& text, KeyCode& key);
void EditCharset(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                 const CharSet& allowed, std::string& text, KeyCode& key);
// A number that is not valid on Enter (an empty field too) stores 0.
void EditNumber(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                bool allowMinus, int32_t& number, KeyCode& key);

// A two-line menu: the negative answer on line 1, the affirmative on line 2,
// each chosen by its first letter; Esc answers `defaultAnswer`.
bool AskYesNo(Program& p, uint16_t x, uint16_t y, uint8_t fg, uint8_t bg, uint8_t hfg, uint8_t hbg,
              int8_t shadow, uint8_t frame, bool defaultAnswer, const std::string& title);

}  // namespace miralux
