/*
 * Edits one-line fields on the screen and asks yes/no questions through a menu. A single field
 * exists at a time, in p.ui.field: SetUpField places and fills it, RunField feeds it keys through
 * EditOneKey until Enter or Esc, and the caller's variable is written only on Enter. EditCharset
 * and EditNumber store their extra rule in that shared field before the edit starts, and
 * SetUpField leaves it alone. The yes/no question does not use the field.
 */
#include "program/ui/fields.h"

#include "program/program.h"
#include "program/ui/decimal.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

void DrawField(Program& p) {
  InputField& f = p.ui.field;
  // Pads the text to the full width. The key handling relies on this, since it indexes the text at
  // the cursor without a length check.
  if (f.text.size() < f.width) f.text.resize(f.width, ' ');
  WriteText(p, f.x, f.y, f.width, f.attribute, f.text);
}

void SetUpField(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg, FieldKind kind,
                const std::string& text) {
  InputField& f = p.ui.field;
  const WindowRecord* w = FindWindow(p, window);
  const int wx = w ? w->x : 1, wy = w ? w->y : 1, ww = w ? w->width : width;
  // Centres the field: a window at column 20, 16 wide, puts a field of 4 at 20 + (16 - 4) / 2 =
  // 26.
  f.x = static_cast<uint16_t>(wx + (ww - width) / 2);
  f.y = static_cast<uint16_t>(wy + dy);
  f.width = width;
  f.kind = kind;
  // Only the foreground is the caller's choice; the background is taken from the cell already on
  // the screen.
  f.attribute = MakeAttr(fg, GetAttr(p, f.x, f.y).second);
  f.text = text.substr(0, width);
  f.cursor = 0;
  DrawField(p);
}

bool Accepts(const InputField& f, uint8_t c) {
  switch (f.kind) {
    case FieldKind::kText:
      return c >= 32;
    case FieldKind::kDigits:
      return c >= '0' && c <= '9';
    case FieldKind::kNumber:
      if (c >= '0' && c <= '9') return true;
      if (c != '-' || !f.allowMinus) return false;
      // A minus is allowed only with nothing but blanks to its left. At position 0 it may
      // overwrite a digit, so "12" becomes "-2".
      for (size_t i = 0; i < f.cursor; ++i) {
        if (f.text[i] != ' ') return false;
      }
      return true;
    case FieldKind::kCharset:
      return f.allowed.Contains(c);
  }
  return false;
}

// Closes the gap and appends a blank, which keeps the text at its length.
void DeleteAt(InputField& f, size_t position) {
  if (position >= f.text.size()) return;
  f.text.erase(position, 1);
  f.text.push_back(' ');
}

// One key of the field; returns the key code that ends the edit, or 0.
KeyCode EditOneKey(Program& p) {
  InputField& f = p.ui.field;
  KeyCode result = 0;
  SetCursorShape(p, 10, 11);
  SetCursorPos(p, f.x + f.cursor, f.y);
  const uint8_t ch = GetKey(p);
  // 0 stands for a key without a character, which is then identified by its scan code.
  if (ch == 0) {
    const KeyCode code = MapKey(p.ui.LastScanCode);
    switch (code) {
      case kKeyRight:
        // Fields other than free text cannot walk into their empty tail.
        if (f.cursor + 1 < f.width &&
            (f.kind == FieldKind::kText || static_cast<uint8_t>(f.text[f.cursor]) > 32)) {
          ++f.cursor;
        }
        break;
      case kKeyLeft:
        if (f.cursor > 0) --f.cursor;
        break;
      case kKeyHome:
        f.cursor = 0;
        break;
      case kKeyEnd: {
        size_t last = 0;  // 1-based position of the last non-blank, 0 = none
        for (size_t i = 0; i < f.width && i < f.text.size(); ++i) {
          if (static_cast<uint8_t>(f.text[i]) > 32) last = i + 1;
        }
        // Puts the cursor behind the last character, or on the last cell if the field is full:
        // "abc" in a field of 6 gives 3, "abcde" in a field of 5 gives 4.
        f.cursor = static_cast<uint16_t>(last < f.width ? last : f.width - 1);
        break;
      }
      case kKeyDel:
        DeleteAt(f, f.cursor);
        break;
      case kKeyIns:
        if (f.width > 0) {
          f.text.insert(f.cursor, 1, ' ');
          // Cuts off the character the inserted blank pushed past the end.
          f.text.resize(f.width);
        }
        break;
      default:
        result = code;
        break;
    }
  } else if (ch < 32) {
    if (ch == kKeyBackspace) {
      if (f.cursor > 0) {
        DeleteAt(f, f.cursor - 1);
        --f.cursor;
      }
    } else if (ch == kKeyCtrlY) {
      f.text.replace(0, f.width, f.width, ' ');
      f.cursor = 0;
    } else {
      result = MapKey(ch);
    }
  } else if (f.width > 0 && Accepts(f, ch)) {
    f.text[f.cursor] = static_cast<char>(ch);
    // At the last cell the cursor stays put, so further typing overwrites that cell.
    if (f.cursor + 1 < f.width) ++f.cursor;
  }
  DrawField(p);
  HideCursor(p);
  return result;
}

// Edits until Enter or Esc; other key results (Tab, F-keys, Up...) are
// ignored.
KeyCode RunField(Program& p) {
  for (;;) {
    const KeyCode key = EditOneKey(p);
    if (key == kKeyEnter || key == kKeyEsc) return key;
  }
}

void EditString(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg, FieldKind kind,
                std::string& text, KeyCode& key) {
  SetUpField(p, window, dy, width, fg, kind, text);
  key = RunField(p);
  // The text is stored with its padding, so callers receive trailing blanks such as "ab   ".
  if (key == kKeyEnter) text = p.ui.field.text;
}

}  // namespace

void EditText(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
              std::string& text, KeyCode& key) {
  EditString(p, window, dy, width, fg, FieldKind::kText, text, key);
}

void EditDigits(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                std::string& text, KeyCode& key) {
  EditString(p, window, dy, width, fg, FieldKind::kDigits, text, key);
}

void EditCharset(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                 const CharSet& allowed, std::string& text, KeyCode& key) {
  p.ui.field.allowed = allowed;
  EditString(p, window, dy, width, fg, FieldKind::kCharset, text, key);
}

void EditNumber(Program& p, WindowHandle window, int dy, uint16_t width, uint8_t fg,
                bool allowMinus, int32_t& number, KeyCode& key) {
  p.ui.field.allowMinus = allowMinus;
  SetUpField(p, window, dy, width, fg, FieldKind::kNumber, std::to_string(number));
  key = RunField(p);
  if (key != kKeyEnter) return;
  std::string text = p.ui.field.text;
  const size_t last = text.find_last_not_of(' ');
  // ParseDecimal refuses trailing blanks, so the padding must go first. A blank inside, as in "5
  // 3", still makes the result 0.
  text.resize(last == std::string::npos ? 0 : last + 1);
  number = ParseDecimal(text).value_or(0);
}

bool AskYesNo(Program& p, uint16_t x, uint16_t y, uint8_t fg, uint8_t bg, uint8_t hfg, uint8_t hbg,
              int8_t shadow, uint8_t frame, bool defaultAnswer, const std::string& title) {
  const int n = static_cast<int>(title.size());
  MenuHandle menu = DefineMenu(p, static_cast<uint16_t>(n + 2), 2, 1, 4, title, "");
  const std::string pad = std::string(n / 2 > 3 ? n / 2 - 3 : 0, ' ') + "<";
  // Builds a menu line from the hot key, a comma and the visible text. With a 12-character title
  // "No" becomes "N,   <N>o", using 12 / 2 - 3 = 3 blanks.
  auto answerLine = [&](const std::string& word) {
    if (word.empty()) return "," + pad + ">";
    const char first = word[0];
    return std::string(1, static_cast<char>(UpperAscii(static_cast<uint8_t>(first)))) + "," + pad +
           first + ">" + word.substr(1);
  };
  SetMenuLine(p, menu, 1, answerLine(p.ui.WindowTexts[7]));
  SetMenuLine(p, menu, 2, answerLine(p.ui.WindowTexts[6]));
  uint16_t line = defaultAnswer ? 2 : 1;
  KeyCode key = 0;
  MenuRun(p, x, y, 0, line, fg, bg, hfg, hbg, menu, shadow, frame, KeySet{kKeyEnter, kKeyEsc}, key);
  FreeMenu(p, menu);
  // Esc ignores where the bar was moved to and returns the default.
  if (key == kKeyEsc) return defaultAnswer;
  return line == 2;
}

}  // namespace miralux
