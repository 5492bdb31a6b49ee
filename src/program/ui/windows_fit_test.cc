// Every box and question whose size follows its text stays on the 80 x 25
// screen in both languages, whole: the places the program opens them at,
// with the texts it shows there and the longest texts of each table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "program/ui/fields.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

enum class Box { kError, kMessage, kQuestion };

// One box to open: its kind, the corner the program asks for, before any shift onto the screen,
// and its text.
struct Place {
  const char* what;
  Box box;
  uint16_t x, y;
  // The text shown; the tables are loaded by then.
  std::function<std::string(const Program&)> text;
};

// Returns the first of several equally long entries. The table needs at least one entry, because
// the result of the search is dereferenced.
template <size_t N>
std::string Longest(const std::array<std::string, N>& table) {
  return *std::max_element(
      table.begin(), table.end(),
      [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

// The texts are functions of the Program because they differ by language and exist only once a
// test has loaded its tables; the same list thus serves both runs.
const Place kPlaces[] = {
    {"station question 320", Box::kQuestion, 48, 10,
     [](const Program& p) { return MenuText(p, 320); }},
    {"delete a six-letter station's files", Box::kQuestion, 51, 11,
     [](const Program& p) { return "ABCDEF" + MenuText(p, 333); }},
    {"header scan question 328", Box::kQuestion, 43, 11,
     [](const Program& p) { return MenuText(p, 328); }},
    {"setup question 292", Box::kQuestion, 49, 20,
     [](const Program& p) { return MenuText(p, 292); }},
    {"station name error 6", Box::kError, 48, 17, [](const Program& p) { return ErrorText(p, 6); }},
    {"page number error 8", Box::kError, 48, 14, [](const Program& p) { return ErrorText(p, 8); }},
    {"setup file error 10", Box::kError, 46, 8, [](const Program& p) { return ErrorText(p, 10); }},
    {"station menu input error at row 22", Box::kError, 49, 22,
     [](const Program& p) { return ErrorText(p, 4); }},
    // The right- and bottom-most corner any box is opened at, with the
    // longest text of each table.
    {"longest error text", Box::kError, 53, 22,
     [](const Program& p) { return Longest(p.ui.ErrorTexts); }},
    {"longest message text", Box::kMessage, 53, 22,
     [](const Program& p) { return Longest(p.ui.MessageTexts); }},
    {"longest menu text as a question", Box::kQuestion, 53, 22,
     [](const Program& p) { return Longest(p.ui.MenuTexts); }},
};

class WindowsFitTest : public UiFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // The parameter names the language folder under data. GetParam is static in GoogleTest, so it
  // can be used here while the bases are still being constructed.
  WindowsFitTest() : UiFixture(GetParam()) {}
};

TEST_P(WindowsFitTest, BoxesStayOnTheScreenWhole) {
  // The fixture's ToolkitInit reads just the window texts; the error, message and menu texts used
  // here need this call.
  LoadTextResources(p());
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const std::string text = place.text(p());
    // An empty text would be found in any row and prove nothing.
    ASSERT_FALSE(text.empty());
    bool checked = false;
    Then([&] {
      checked = true;
      int open = 0;
      // Looks through the whole table rather than for one handle, since the box calls do not hand
      // out theirs.
      for (const WindowSlot& slot : p().ui.windows) {
        const WindowRecord& w = slot.record;
        if (!w.inUse) continue;
        ++open;
        EXPECT_GE(w.x, 1);
        EXPECT_GE(w.y, 1);
        // The last column is x + width - 1, so a window 26 wide may start at 55 at the furthest.
        EXPECT_LE(w.x + w.width - 1, 80) << "x " << w.x << " width " << w.width;
        EXPECT_LE(w.y + w.height - 1, 25) << "y " << w.y << " height " << w.height;
      }
      EXPECT_GE(open, 1);
      // The text has to be found within a single row, so one that is cut or wrapped fails.
      bool shown = false;
      for (int row = 1; row <= 25 && !shown; ++row)
        shown = Row(row).find(text) != std::string::npos;
      EXPECT_TRUE(shown) << "\"" << text << "\" is not on the screen whole";
    });
    // Queued behind the check, so the box closes only after it has been inspected.
    Type({keys::kEsc});
    switch (place.box) {
      case Box::kError:
        // Error and message boxes go through the same call and differ here in the table that
        // supplies title and text.
        MessageBox(p(), place.x, place.y, 15, 1, 2, 11, ErrorText(p(), 0), text);
        break;
      case Box::kMessage:
        MessageBox(p(), place.x, place.y, 15, 1, 2, 11, MessageText(p(), 0), text);
        break;
      case Box::kQuestion:
        AskYesNo(p(), place.x, place.y, 15, 4, 0, 7, 2, 2, false, text);
        break;
    }
    // Fails if the box returned without ever waiting for a key, in which case none of the checks
    // above would have run.
    EXPECT_TRUE(checked);
  }
}

// Runs the whole list once per language, each with a fixture of its own.
INSTANTIATE_TEST_SUITE_P(Languages, WindowsFitTest, ::testing::Values("de", "en"));

}  // namespace
}  // namespace miralux
