/*
 * Checks how numbered text lines are split, how message, error and notice boxes size and colour
 * themselves, and how the fatal error paths end the program. The box tests queue checks and keys
 * with Then and Type before they call the box. The call then blocks in its key wait, where the
 * fixture's idle hook plays the queue, so a check sees the screen while the box is still open. A
 * wait with nothing left in the queue throws ScriptExhausted.
 */
#include "program/ui/texts.h"

#include <gtest/gtest.h>

#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

TEST(ReadNumberedLineTest, Forms) {
  struct Case {
    const char* line;
    int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {"", 9999, ""},
      {"12", 9999, ""},  // two characters or fewer set nothing
      {"1 ", 9999, ""},
      {"123", 9999, ""},  // a number and nothing after it
      {"1 a", 1, "a"},
      {"12 ", 12, ""},  // number, separator, empty text
      {"12  two blanks", 12, " two blanks"},
      {"12:colon", 12, "colon"},
      {"12abc", 12, "bc"},  // any character separates
      {"  7 leading blanks", 7, "leading blanks"},
      {"+3 plus", 3, "plus"},
      {"-3 minus", -3, "minus"},
      {"abc", 9999, ""},
      {" - x", 9999, ""},
      {"x12 y", 9999, ""},
      {"99999999999 too big", 9999, ""},
      {"25 out of range is still read", 25, "out of range is still read"},
      {"5\t\x01\xFF junk", 5, "\x01\xFF junk"},
  };
  for (const Case& c : cases) {
    const NumberedLine r = ReadNumberedLine(c.line);
    EXPECT_EQ(r.number, c.number) << '"' << c.line << '"';
    // 9999 stands for "no number found"; the text is compared only when a number was read.
    if (c.number != 9999) {
      EXPECT_EQ(r.text, c.text) << '"' << c.line << '"';
    }
  }
}

class MessageBoxTest : public UiFixture {};

TEST_F(MessageBoxTest, WidthFollowsTheText) {
  struct Case {
    size_t length;
    int width;
  };
  // The width is the text length plus 4, but at least 26: 22 characters just fill the minimum, 23
  // give 27.
  const Case cases[] = {{0, 26}, {10, 26}, {22, 26}, {23, 27}, {60, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    PaintPattern();
    const std::vector<uint8_t> before = ScreenMemory(4000);
    const std::string text(c.length, 'm');
    Then([&] {
      // Frame corners of a box 5 rows high at (10, 5).
      EXPECT_EQ(CharAt(10, 5), 0xC9);
      EXPECT_EQ(CharAt(10 + c.width - 1, 5), 0xBB);
      EXPECT_EQ(CharAt(10 + c.width - 1, 9), 0xBC);
      // The text is centred on the third of the five rows: 23 characters in 27 columns start at 10
      // + 4 / 2 = 12.
      const int start = 10 + (c.width - static_cast<int>(c.length)) / 2;
      EXPECT_EQ(Cells(start, 7, c.length), text);
    });
    // This one character must close the box. If it were ignored, the next wait would find the
    // queue empty and throw.
    Type({'x'});
    MessageBox(p(), 10, 5, 15, 1, 2, 2, "Title", text);
    EXPECT_EQ(ScreenMemory(4000), before);
  }
}

TEST_F(MessageBoxTest, ErrorBoxColoursTitleAndBottomLine) {
  // Entry 0 is the title of the error box; entry 4 is the text asked for below.
  p().ui.ErrorTexts[0] = " Error ";
  p().ui.ErrorTexts[4] = "Invalid input";
  Then([&] {
    // Seven characters in 26 columns leave (26 - 7) / 2 = 9 blanks in front, rounded down.
    EXPECT_EQ(Cells(20, 11, 26), std::string(26, ' ').replace(9, 7, " Error "));
    EXPECT_EQ(Cells(26, 13, 13), "Invalid input");  // centred: 20 + (26 - 13) / 2
    const std::string bottom = WindowText(p(), 2);
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(Cells(20 + (26 - static_cast<int>(bottom.size())) / 2, 15, bottom.size()), bottom);
    EXPECT_EQ(AttrAt(20, 11), MakeAttr(15, 4));  // the red ring of frame 11
    EXPECT_EQ(AttrAt(26, 13), MakeAttr(15, 1));  // white on blue inside
    EXPECT_EQ(AttrAt(18, 12), 0x07);             // the left shadow
  });
  Type({keys::kEnter});
  ShowError(p(), 20, 11, 4);
  EXPECT_TRUE(script_done());
}

TEST_F(MessageBoxTest, LongTitleIsCutToTheBox) {
  p().ui.MessageTexts[0] = std::string(40, 'T');
  p().ui.MessageTexts[3] = "short";
  Then([&] {
    // "short" needs less than the minimum width, so the box is 26 wide and its top row has 26 - 2
    // = 24 cells between the corners, columns 11 to 34.
    EXPECT_EQ(Cells(11, 3, 24), std::string(24, 'T'));
    EXPECT_EQ(CharAt(35, 3), ' ');  // the ring's corner, not a 25th T
  });
  Type({keys::kEsc});
  ShowMessage(p(), 10, 3, 3);
}

TEST_F(MessageBoxTest, MissingEntriesShowEmpty) {
  // The queued check runs during the first box; the second call just has to open, take its key and
  // return.
  Then([&] { EXPECT_EQ(Cells(11, 7, 24), std::string(24, ' ')); });
  Type({keys::kEsc});
  ShowMessage(p(), 10, 5, 24);
  Type({keys::kEsc});
  ShowMessage(p(), 10, 5, 300);  // outside the table: empty, no crash
}

TEST_F(MessageBoxTest, NoticeBoxStaysOpen) {
  struct Case {
    std::string title, text;
    int width;
  };
  // The longer of title and text plus 4, with no minimum: 6 + 4 = 10, 19 + 4 = 23, and 4 when both
  // are empty.
  const Case cases[] = {{"T", "a text", 10}, {"a much longer title", "x", 23}, {"", "", 4}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> before = ScreenMemory(4000);
    // No key is queued, so this call has to return without waiting for one.
    WindowHandle w = OpenNoticeBox(p(), 44, 8, c.title, c.text);
    const WindowRecord* r = FindWindow(p(), w);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->height, 5);
    EXPECT_EQ(r->attribute, MakeAttr(14, 3));
    EXPECT_EQ(CharAt(44, 8), 0xC9);
    CloseWindow(p(), w);
    EXPECT_EQ(ScreenMemory(4000), before);
  }
}

TEST_F(MessageBoxTest, FatalToolkitErrorShowsARedBoxAndEndsWithZero) {
  MenuHandle menu = DefineMenu(p(), 10, 3, 1, 4, "", "");
  ShowMenu(p(), 1, 1, 0, 1, 15, 1, 0, 7, menu, 0, 2);
  Then([&] {
    EXPECT_EQ(FindMenu(p(), menu), nullptr);  // all menus freed first
    EXPECT_EQ(AttrAt(13, 12), MakeAttr(15, 4));
    EXPECT_EQ(Cells(13, 12, 9), "Something");  // box at (5, 10), 26 wide
    const std::string title = WindowText(p(), 0);
    ASSERT_FALSE(title.empty());
    EXPECT_NE(Row(10).find(title), std::string::npos);
  });
  Type({keys::kEnter});
  try {
    FatalToolkitError(p(), "Something");
  } catch (const pc::Terminated& t) {
    EXPECT_EQ(t.code, 0);
  }
  EXPECT_TRUE(script_done());
}

TEST_F(MessageBoxTest, CheckIoResult) {
  CheckIoResult(p(), 0);  // success returns
  // Starts from an empty console so that the error message lands on row 1, where it is looked for
  // below.
  m().ConsoleClear();
  try {
    CheckIoResult(p(), 2);
    FAIL() << "CheckIoResult returned after an error";
  } catch (const pc::Terminated& t) {
    EXPECT_EQ(t.code, 1);
  }
  EXPECT_EQ(Row(1).substr(0, 17), "Dateifehler :   2");
  EXPECT_FALSE(m().tones().empty());  // the bell
}

}  // namespace
}  // namespace miralux
