// The shipped help files: every help file a menu announces exists in both
// language sets, opens through the program's own reader (names are matched
// without regard to case), fits the screen it is shown on, and offers a jump
// target for each hot key of its menu. The menus' own lines must fit their
// menu widths and carry distinct hot keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

struct HelpCase {
  const char* file;  // the name as the menu pushes it
  int firstLine;     // MenuTexts numbers of the menu's lines
  int lastLine;
  int menuWidth;       // 0: not checked here
  int stateWordWidth;  // lines followed by " " and an on/off word
  int screenColumns;   // the help window must fit this many columns
};

const HelpCase kHelpFiles[] = {
    {"Haupt.hel", 3, 18, 0, 0, 80},        {"Haupt40.hel", 3, 18, 0, 0, 40},
    {"Seiten.hel", 42, 55, 31, 0, 80},     {"Seiten40.hel", 42, 55, 31, 0, 40},
    {"Sonder.Hel", 22, 34, 34, 0, 80},     {"Sender.Hel", 157, 163, 31, 1, 80},
    {"Register.hel", 82, 91, 34, 0, 80},   {"Setup.hel", 62, 76, 33, 0, 80},
    {"Hardware.Hel", 179, 183, 28, 0, 80}, {"VGAEINST.Hel", 172, 175, 34, 1, 80},
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class HelpFilesTest : public testing::UiFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  HelpFilesTest() : UiFixture(GetParam()) {}
};

TEST_P(HelpFilesTest, EveryMenuHasItsHelpWithJumpKeys) {
  Program& p = this->p();
  LoadTextResources(p);
  const std::string stateWidthProbe = p.ui.MenuTexts[348].size() > p.ui.MenuTexts[349].size()
                                          ? p.ui.MenuTexts[348]
                                          : p.ui.MenuTexts[349];
  ASSERT_FALSE(stateWidthProbe.empty());
  for (const HelpCase& c : kHelpFiles) {
    SCOPED_TRACE(c.file);
    // The reader finds the file under the name as pushed and in upper case.
    for (const std::string& name : {std::string(c.file), Upper(c.file)}) {
      MenuHandle menu = LoadMenuFile(p, 0, 0, name);
      ASSERT_NE(menu, 0) << name;
      FreeMenu(p, menu);
    }
    MenuHandle help = LoadMenuFile(p, 0, 0, c.file);
    const MenuRecord* h = FindMenu(p, help);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->title.empty());
    EXPECT_FALSE(h->footer.empty());
    EXPECT_LE(h->width + 2, c.screenColumns) << "help window wider than the screen";
    EXPECT_GE(h->count, c.lastLine - c.firstLine + 1) << "fewer help lines than menu lines";
    std::vector<HotKey> jumps;
    for (int i = 0; i < h->count; ++i) {
      if (h->hotKeys[i] != 0) jumps.push_back(h->hotKeys[i]);
    }
    // The explanations of the key lines start in one column: the key shown,
    // blanks, then the text.
    std::set<size_t> textColumns;
    for (int i = 0; i < h->count; ++i) {
      if (h->hotKeys[i] == 0) continue;
      const std::string line = MenuLineText(*h, i + 1);
      const size_t keyEnd = line.find(' ');
      if (keyEnd == std::string::npos) continue;
      const size_t text = line.find_first_not_of(' ', keyEnd);
      if (text != std::string::npos) textColumns.insert(text);
    }
    EXPECT_EQ(textColumns.size(), 1u) << "key lines indented unlike each other";
    // A jump key given twice leaves its second line unreachable.
    std::set<HotKey> distinctJumps(jumps.begin(), jumps.end());
    EXPECT_EQ(distinctJumps.size(), jumps.size()) << "a jump key is used twice";

    std::set<HotKey> menuKeys;
    for (int n = c.firstLine; n <= c.lastLine; ++n) {
      const std::string& line = p.ui.MenuTexts[n];
      SCOPED_TRACE("menu text " + std::to_string(n) + ": " + line);
      const size_t comma = line.find(',');
      ASSERT_NE(comma, std::string::npos) << "menu line without a hot key";
      const HotKey key = ParseKeyName(line.substr(0, comma));
      ASSERT_NE(key, 0) << "menu line names no usable hot key";
      EXPECT_TRUE(menuKeys.insert(key).second) << "hot key given twice in this menu";
      EXPECT_TRUE(distinctJumps.count(key)) << "the help has no line for this hot key";
      if (c.menuWidth > 0) {
        size_t shown = line.size() - comma - 1;
        if (c.stateWordWidth > 0 && n != c.lastLine) shown += 1 + stateWidthProbe.size();
        EXPECT_LE(shown, static_cast<size_t>(c.menuWidth)) << "menu line too wide";
      }
    }
    FreeMenu(p, help);
  }
  EXPECT_EQ(m().dos().open_handles(), 0);
}

// Every help file name written in the program's sources is one of the
// shipped ones, so a menu never announces a help text that cannot open.
TEST_P(HelpFilesTest, HelpNamesInTheSourcesOpen) {
  const std::regex literal("\"([A-Za-z0-9_]+\\.[Hh][Ee][Ll])\"");
  std::set<std::string> names;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(MIRALUX_SOURCE_DIR) / "src" / "program")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.ends_with("_test.cc")) continue;
    if (!path.ends_with(".cc") && !path.ends_with(".h")) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      names.insert((*it)[1]);
  }
  for (const HelpCase& c : kHelpFiles) names.insert(c.file);
  for (const std::string& name : names) {
    MenuHandle menu = LoadMenuFile(p(), 0, 0, name);
    EXPECT_NE(menu, 0) << name << " is named by the program but not shipped";
    if (menu != 0) FreeMenu(p(), menu);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpFilesTest, ::testing::Values("de", "en"));

}  // namespace
}  // namespace miralux
