/*
 * Drives the input fields and the yes/no question with scripted keys on an emulated screen, then
 * checks the returned values, the cells and the colours. Keys are queued with Type before the
 * editor is called, because the call returns only after Enter or Esc; checks queued with Then run
 * in between, while the field or menu is still open. FieldTest::Run wraps a whole edit for the
 * table tests, and the fixtures at the end cover the question in English and German.
 */
#include "program/ui/fields.h"

#include <gtest/gtest.h>

#include "program/ui/screen.h"
#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

// kNumber and kNumberMinus both lead to EditNumber and differ only in whether a minus is allowed.
enum class Editor { kText, kDigits, kNumber, kNumberMinus, kCharset };

class FieldTest : public UiFixture {
 protected:
  // Window 16 wide at (20, 10); the field lies on its row 1, centred.
  static constexpr int kWindowX = 20, kWindowY = 10, kWindowWidth = 16;

  struct Result {
    std::string text;
    int32_t number = 0;
    KeyCode key = 0;
    std::string screen;  // the field's cells after the edit
  };

  // Runs one complete edit: queue the keys, open a window, call the chosen editor, read the
  // field's cells and close the window. Only the member that belongs to the editor changes:
  // `number` for the numeric ones, `text` for the rest.
  Result Run(Editor editor, uint16_t width, const std::string& initial,
             const std::vector<uint16_t>& typed) {
    for (uint16_t k : typed) Type({k});
    WindowHandle w = OpenWindow(p(), kWindowX, kWindowY, kWindowWidth, 3, 15, 3, 0, 2);
    Result r;
    r.text = initial;
    const bool numeric = editor == Editor::kNumber || editor == Editor::kNumberMinus;
    // Converted only for the numeric editors, because std::stoi throws on the empty starting texts
    // some text cases use.
    r.number = numeric ? std::stoi(initial) : 0;
    CharSet pageChars;
    pageChars.Add('*');
    pageChars.AddRange('0', '9');
    pageChars.AddRange('A', 'F');
    pageChars.AddRange('a', 'f');
    switch (editor) {
      case Editor::kText:
        EditText(p(), w, 1, width, 14, r.text, r.key);
        break;
      case Editor::kDigits:
        EditDigits(p(), w, 1, width, 14, r.text, r.key);
        break;
      case Editor::kCharset:
        EditCharset(p(), w, 1, width, 14, pageChars, r.text, r.key);
        break;
      case Editor::kNumber:
        EditNumber(p(), w, 1, width, 14, false, r.number, r.key);
        break;
      case Editor::kNumberMinus:
        EditNumber(p(), w, 1, width, 14, true, r.number, r.key);
        break;
    }
    // Uses the same centring formula as the editor and must run before CloseWindow, while the
    // field is still on the screen.
    r.screen = Cells(kWindowX + (kWindowWidth - width) / 2, kWindowY + 1, width);
    CloseWindow(p(), w);
    return r;
  }
};

TEST_F(FieldTest, EditingKeys) {
  using K = std::vector<uint16_t>;
  const uint16_t Enter = keys::kEnter, Right = keys::kRight, Left = keys::kLeft, Home = keys::kHome,
                 End = keys::kEnd, Del = keys::kDel, Ins = keys::kIns, BS = keys::kBackspace,
                 CtrlY = keys::kCtrlY;
  struct Case {
    const char* name;
    Editor editor;
    uint16_t width;
    std::string initial;
    K typed;
    std::string text;  // stored text (text editors) or the field on screen
  };
  // Texts are expected with their padding. In the first case the cursor moves over "1" and "2" to
  // position 2, the third Right is refused because that cell is blank, and "9" lands there: "129
  // ". In the Backspace case End puts the cursor at 4, two deletions bring it back to 2, and "x"
  // follows "ab".
  const Case cases[] = {
      {"digits: Right stops at the empty tail", Editor::kDigits, 5, "12",
       K{Right, Right, Right, '9', Enter}, "129  "},
      {"text: Right may enter the empty tail", Editor::kText, 5, "a", K{Right, Right, 'z', Enter},
       "a z  "},
      {"text: the last position is overwritten", Editor::kText, 10, "",
       K{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', Enter}, "abcdefghil"},
      {"Backspace at position 0 does nothing", Editor::kText, 5, "abc", K{BS, 'x', Enter}, "xbc  "},
      {"Backspace removes left of the cursor", Editor::kText, 6, "abcd", K{End, BS, BS, 'x', Enter},
       "abx   "},
      {"Del at the last position blanks it", Editor::kText, 5, "abcde", K{End, Del, Enter},
       "abcd "},
      {"Del in the middle pulls the rest left", Editor::kText, 5, "abcde", K{Right, Del, Enter},
       "acde "},
      {"Ins when full pushes the last character out", Editor::kText, 5, "abcde",
       K{Home, Ins, 'z', Enter}, "zabcd"},
      {"Ctrl+Y blanks the field", Editor::kText, 5, "abcde", K{End, CtrlY, 'q', Enter}, "q    "},
      {"End after the last character", Editor::kText, 6, "abc", K{End, 'd', Enter}, "abcd  "},
      {"End in an all-blank field", Editor::kText, 4, "", K{End, 'x', Enter}, "x   "},
      {"Left and Home", Editor::kText, 6, "abcd", K{End, Left, Left, 'X', Home, 'Y', Enter},
       "YbXd  "},
      {"Tab, F1 and Up do not end the edit", Editor::kText, 4, "",
       K{keys::kTab, keys::kF1, keys::kUp, keys::kPgDn, 'k', Enter}, "k   "},
      {"digits ignore letters", Editor::kDigits, 4, "", K{'a', '1', '-', '2', Enter}, "12  "},
      {"charset accepts only its characters", Editor::kCharset, 3, "100",
       K{'g', 'a', '*', 'Z', Enter}, "a*0"},
      {"a longer start text is cut to the field", Editor::kText, 4, "abcdefg", K{Enter}, "abcd"},
      {"umlauts are characters too", Editor::kText, 3, "", K{0x84, 0xE1, Enter}, "\x84\xE1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Run(c.editor, c.width, c.initial, c.typed);
    EXPECT_EQ(r.key, kKeyEnter);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.screen, c.text);
    // Shows that the edit consumed every queued key, so nothing before the final Enter ended it
    // early.
    EXPECT_TRUE(script_done());
  }
}

TEST_F(FieldTest, NumberFields) {
  using K = std::vector<uint16_t>;
  const uint16_t Enter = keys::kEnter, Home = keys::kHome, CtrlY = keys::kCtrlY;
  struct Case {
    const char* name;
    Editor editor;
    std::string initial;
    K typed;
    int32_t number;
    std::string screen;
  };
  // The fields are 3 wide. For "a blank inside", Home and Right put the cursor at 1 and Ins turns
  // "53 " into "5 3", which is no whole number and stores 0 although the screen still shows it.
  const Case cases[] = {
      {"start value shown without padding", Editor::kNumber, "40", K{Enter}, 40, "40 "},
      {"negative start value", Editor::kNumberMinus, "-7", K{Enter}, -7, "-7 "},
      {"minus in an empty field", Editor::kNumberMinus, "0", K{CtrlY, '-', '5', Enter}, -5, "-5 "},
      {"minus after a digit is refused", Editor::kNumberMinus, "0", K{CtrlY, '5', '-', Enter}, 5,
       "5  "},
      {"minus after Home overwrites the first digit", Editor::kNumberMinus, "12",
       K{Home, '-', Enter}, -2, "-2 "},
      {"minus without allowMinus", Editor::kNumber, "0", K{CtrlY, '-', '3', Enter}, 3, "3  "},
      {"cleared field stores 0", Editor::kNumber, "123", K{CtrlY, Enter}, 0, "   "},
      {"a blank inside is not a number", Editor::kNumber, "53",
       K{Home, keys::kRight, keys::kIns, Enter}, 0, "5 3"},
      {"a lone minus is not a number", Editor::kNumberMinus, "0", K{CtrlY, '-', Enter}, 0, "-  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Run(c.editor, 3, c.initial, c.typed);
    EXPECT_EQ(r.key, kKeyEnter);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.screen, c.screen);
  }
}

TEST_F(FieldTest, EscKeepsTheVariable) {
  for (Editor editor : {Editor::kText, Editor::kDigits, Editor::kCharset}) {
    const Result r = Run(editor, 5, "123", {'9', '9', keys::kEsc});
    EXPECT_EQ(r.key, kKeyEsc);
    EXPECT_EQ(r.text, "123");
    // The typed characters did reach the field, yet `text` is unchanged: the edit works on its own
    // copy until Enter.
    EXPECT_EQ(r.screen, "993  ");
  }
  const Result r = Run(Editor::kNumber, 5, "123", {keys::kCtrlY, '9', keys::kEsc});
  EXPECT_EQ(r.key, kKeyEsc);
  EXPECT_EQ(r.number, 123);
}

TEST_F(FieldTest, FieldColoursAndCursor) {
  Type({'a'});
  // Runs after "a" has been handled and while the editor waits for Enter, the moment when the
  // cursor is visible. The machine counts columns and rows from 0, the window functions from 1.
  Then([&] {
    EXPECT_TRUE(m().CursorVisible());
    // The field starts at 20 + (16 - 4) / 2 = 26; one character typed.
    EXPECT_EQ(m().cursor_column() + 1, 27);
    EXPECT_EQ(m().cursor_row(), 11 - 1);
  });
  Type({keys::kEnter});
  WindowHandle w = OpenWindow(p(), kWindowX, kWindowY, kWindowWidth, 3, 15, 3, 0, 2);
  std::string text;
  KeyCode key = 0;
  EditText(p(), w, 1, 4, 14, text, key);
  EXPECT_EQ(text, "a   ");
  // Yellow on the window's cyan background.
  EXPECT_EQ(Cells(26, 11, 4), "a   ");
  EXPECT_EQ(AttrAt(26, 11), MakeAttr(14, 3));
  EXPECT_EQ(AttrAt(29, 11), MakeAttr(14, 3));
  // The cells on either side of the field keep the window's own colours, so the field paints
  // exactly its four cells.
  EXPECT_EQ(AttrAt(25, 11), MakeAttr(15, 3));
  EXPECT_EQ(AttrAt(30, 11), MakeAttr(15, 3));
  EXPECT_FALSE(m().CursorVisible());
  CloseWindow(p(), w);
}

class AskYesNoTest : public UiFixture {};

TEST_F(AskYesNoTest, Answers) {
  struct Case {
    const char* name;
    bool defaultAnswer;
    std::vector<uint16_t> typed;
    bool answer;
  };
  const Case cases[] = {
      {"Enter takes the default yes", true, {keys::kEnter}, true},
      {"Enter takes the default no", false, {keys::kEnter}, false},
      {"Esc answers the default yes", true, {keys::kUp, keys::kEsc}, true},
      {"Esc answers the default no", false, {keys::kDown, keys::kEsc}, false},
      {"moving and Enter", false, {keys::kDown, keys::kEnter}, true},
      {"hot key y", false, {'y'}, true},
      {"hot key Y", false, {'Y'}, true},
      {"hot key n", true, {'n'}, false},
      {"other letters do nothing", true, {'j', 'x', keys::kEnter}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t k : c.typed) Type({k});
    EXPECT_EQ(AskYesNo(p(), 30, 8, 15, 4, 0, 7, 2, 2, c.defaultAnswer, "Print page ?"), c.answer);
    EXPECT_TRUE(script_done());
  }
  // Checked after all the cases, so a menu or window that was not released in any of them would
  // show up.
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(AskYesNoTest, Layout) {
  PaintPattern();
  // 4000 bytes are the whole text screen: 80 columns by 25 rows with a character and a colour byte
  // each. Comparing them after the call shows that the menu put back the pattern it covered.
  const std::vector<uint8_t> before = ScreenMemory(4000);
  Then([&] {
    // Title of 12 characters: window 16 wide and 4 high, answers padded by
    // 12 / 2 - 3 blanks.
    EXPECT_EQ(Cells(30, 8, 16), "\xC9\xCDPrint page ?\xCD\xBB");
    EXPECT_EQ(Cells(31, 9, 14), "   <N>o       ");
    EXPECT_EQ(Cells(31, 10, 14), "   <Y>es      ");
    EXPECT_EQ(CharAt(30, 11), 0xC8);
    EXPECT_EQ(AttrAt(31, 10), MakeAttr(0, 7));  // default yes is highlighted
    EXPECT_EQ(AttrAt(31, 9), MakeAttr(15, 4));
  });
  Type({keys::kEsc});
  EXPECT_TRUE(AskYesNo(p(), 30, 8, 15, 4, 0, 7, 2, 2, true, "Print page ?"));
  EXPECT_EQ(ScreenMemory(4000), before);
  // A short title gets no padding.
  Then([&] { EXPECT_EQ(Cells(31, 9, 6), "<N>o  "); });
  Type({keys::kEsc});
  EXPECT_FALSE(AskYesNo(p(), 30, 8, 15, 4, 0, 7, 2, 2, false, "Quit"));
}

// Starts the fixture with the German texts, in which the answers are other words with other first
// letters.
class AskYesNoGermanTest : public UiFixture {
 protected:
  AskYesNoGermanTest() : UiFixture("de") {}
};

// The hot keys follow from the first letters of the answer words, so "j" means yes here although
// the English menu ignores it. Each call has the opposite answer as its default, so the result can
// come only from the typed letter. The title has 13 characters, and 13 / 2 - 3 again gives 3
// blanks.
TEST_F(AskYesNoGermanTest, GermanAnswerLetters) {
  Then([&] {
    EXPECT_EQ(Cells(31, 9, 8), "   <N>ei");
    EXPECT_EQ(Cells(31, 10, 7), "   <J>a");
  });
  Type({'j'});
  EXPECT_TRUE(AskYesNo(p(), 30, 8, 15, 4, 0, 7, 2, 2, false, "Seite drucken"));
  Type({'N'});
  EXPECT_FALSE(AskYesNo(p(), 30, 8, 15, 4, 0, 7, 2, 2, true, "Seite drucken"));
}

}  // namespace
}  // namespace miralux
