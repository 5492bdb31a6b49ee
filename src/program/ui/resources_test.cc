// Reading the text resources and help files through the machine's files:
// the shipped sets, a user's own copy, malformed files and missing ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "program/ui/help.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;
namespace keys = testing::keys;
using testing::UiFixture;

// Binary mode keeps CR LF and high bytes as they are. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ResourceTest : public UiFixture {};

// Builds its own machine per language and borrows just the home folder from the fixture.
// ToolkitInit reads the window texts, LoadTextResources the error, message and menu texts.
TEST_F(ResourceTest, ShippedSetsLoad) {
  for (const char* language : {"de", "en"}) {
    SCOPED_TRACE(language);
    pc::MachineConfig config;
    config.home = home();
    config.resource_dirs = {fs::path(MIRALUX_SOURCE_DIR) / "data" / language};
    pc::Machine machine(config);
    Program program(machine);
    // Set beforehand so that the check after loading proves that loading cleared it.
    program.display.PageCovered = true;
    ToolkitInit(program);
    LoadTextResources(program);
    EXPECT_FALSE(program.display.PageCovered);
    EXPECT_FALSE(program.ui.WindowTexts[6].empty());
    EXPECT_FALSE(program.ui.ErrorTexts[0].empty());
    EXPECT_FALSE(program.ui.MessageTexts[0].empty());
    EXPECT_FALSE(program.ui.MenuTexts[1].empty());
    EXPECT_EQ(machine.dos().open_handles(), 0);
  }
  // German umlauts arrive as code page 437 bytes.
  pc::MachineConfig config;
  config.home = home();
  config.resource_dirs = {fs::path(MIRALUX_SOURCE_DIR) / "data" / "de"};
  pc::Machine machine(config);
  Program program(machine);
  ToolkitInit(program);
  EXPECT_NE(program.ui.WindowTexts[13].find('\x81'), std::string::npos);  // ü
}

// A number given twice leaves only one of its texts in use, so one of the
// places that show it shows the wrong words.
TEST(ShippedResourceFilesTest, NoTextNumberTwiceInAFile) {
  for (const char* language : {"de", "en"}) {
    for (const char* name : {"VTMENUE.MLX", "MELDETXT.MLX", "ERRTEXTE.MLX", "Maintext.win"}) {
      std::istringstream lines(
          ReadHostFile(fs::path(MIRALUX_SOURCE_DIR) / "data" / language / name));
      std::set<int> seen;
      std::string line;
      while (std::getline(lines, line)) {
        int number = 0;
        if (std::sscanf(line.c_str(), "%d", &number) != 1) continue;
        EXPECT_TRUE(seen.insert(number).second) << language << "/" << name << ": " << number;
      }
      // Fails for a file that is missing or holds no numbered line, which would otherwise pass
      // without a single comparison.
      EXPECT_FALSE(seen.empty()) << language << "/" << name;
    }
  }
}

TEST_F(ResourceTest, ACopyInTheCurrentFolderWins) {
  // The name differs in case from the shipped Maintext.win and still has to be found, ahead of the
  // language set.
  WriteHomeFile("MAINTEXT.WIN", "6 Jawohl\r\n7 Nein\r\n");
  ToolkitInit(p());
  EXPECT_EQ(p().ui.WindowTexts[6], "Jawohl");
  EXPECT_EQ(p().ui.WindowTexts[2], "");  // the whole table comes from the copy
}

// A line is a number, one separator and the text. Just that one separator is dropped, so entry 3
// keeps its second blank. A line without a usable number or without text leaves the table as it
// was, and loading goes on with the next line.
TEST_F(ResourceTest, MalformedLinesAreSkipped) {
  std::string file;
  file += "0 Title\r\n";
  file += "1\r\n";   // only a number
  file += "2 \r\n";  // sets entry 2 to empty
  file += "3  two blanks\r\n";
  file += "4 " + std::string(300, 'x') + "\r\n";  // over-long: cut to 40
  file += "5 first\r\n5 second\r\n";              // the later line wins
  file += "24 last settable\r\n";
  file += "25 never settable\r\n";
  file += "-1 negative\r\n";
  file += "junk line\r\n";
  // The explicit length of 8 keeps the zero byte, where a plain literal would end after the 6. The
  // loader takes that zero as the separator, so entry 6 holds the 6 bytes after it.
  file += std::string("6\x00\x01\xFFjunk", 8) + "\r\n";
  file += "\r\n\r\n";
  file += "7 unix line\n";
  file += "8 no final newline";
  WriteHomeFile("ERRTEXTE.MLX", file);
  LoadTextResources(p());
  const auto& t = p().ui.ErrorTexts;
  EXPECT_EQ(t[0], "Title");
  EXPECT_EQ(t[1], "");
  EXPECT_EQ(t[2], "");
  EXPECT_EQ(t[3], " two blanks");
  EXPECT_EQ(t[4], std::string(40, 'x'));
  EXPECT_EQ(t[5], "second");
  EXPECT_EQ(t[6], std::string("\x01\xFFjunk", 6));
  EXPECT_EQ(t[7], "unix line");
  EXPECT_EQ(t[8], "no final newline");
  EXPECT_EQ(t[24], "last settable");
  EXPECT_EQ(t[25], "");
  // The other files still come from the language set.
  EXPECT_FALSE(p().ui.MessageTexts[0].empty());
}

// Menu texts end at number 349 and are cut to 40 characters, window texts at number 19 and 76
// characters. The entries one past those numbers can be read but must stay empty.
TEST_F(ResourceTest, TableLimits) {
  WriteHomeFile("VTMENUE.MLX", "349 " + std::string(50, 'm') + "\r\n350 too far\r\n");
  WriteHomeFile("MAINTEXT.WIN", "19 " + std::string(90, 'w') + "\r\n20 too far\r\n");
  ToolkitInit(p());
  LoadTextResources(p());
  EXPECT_EQ(p().ui.MenuTexts[349], std::string(40, 'm'));
  EXPECT_EQ(p().ui.MenuTexts[350], "");
  EXPECT_EQ(p().ui.WindowTexts[19], std::string(76, 'w'));
  EXPECT_EQ(p().ui.WindowTexts[20], "");
}

// A machine whose language set lacks some files.
struct MissingCase {
  std::vector<std::string> present;
  std::string missing;
};

// The files are read in a fixed order: Maintext.win, ERRTEXTE.MLX, MELDETXT.MLX, VTMENUE.MLX. Each
// case supplies one more than the case before, so the next in line is the one the message must
// name.
TEST(MissingResourceTest, StopsWithTheConsoleMessage) {
  const MissingCase cases[] = {
      {{}, "Maintext.win"},
      {{"Maintext.win"}, "ERRTEXTE.MLX"},
      {{"Maintext.win", "ERRTEXTE.MLX"}, "MELDETXT.MLX"},
      {{"Maintext.win", "ERRTEXTE.MLX", "MELDETXT.MLX"}, "VTMENUE.MLX"},
  };
  const fs::path source = fs::path(MIRALUX_SOURCE_DIR) / "data" / "en";
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.missing);
    // The process id keeps test runs at the same time out of each other's folders; removing the
    // folder first clears what an aborted run left.
    const fs::path dir =
        fs::temp_directory_path() / ("miralux-missing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "set");
    for (const std::string& name : c.present) fs::copy_file(source / name, dir / "set" / name);
    pc::MachineConfig config;
    config.home = dir / "home";
    config.resource_dirs = {dir / "set"};
    pc::Machine machine(config);
    machine.SetVideoMode(3);
    Program program(machine);
    int code = -1;
    try {
      // Without Maintext.win ToolkitInit itself stops; the other cases get through to
      // LoadTextResources. If neither throws, code stays -1 and the check fails.
      ToolkitInit(program);
      LoadTextResources(program);
    } catch (const pc::Terminated& t) {
      code = t.code;
    }
    EXPECT_EQ(code, 1);
    // Rows count from 1 here and from 0 in ScreenChar. The loop needs the 80 columns of video mode
    // 3.
    auto row = [&](int r) {
      std::string text;
      for (int col = 0; col < 80; ++col) text += static_cast<char>(machine.ScreenChar(col, r - 1));
      return text;
    };
    EXPECT_EQ(row(10).substr(9, 50), "!!!!!!!!!!!!!!!!!  Programmabbruch !!!!!!!!!!!!!!!");
    const std::string second = "Datei : " + c.missing + " nicht gefunden ";
    EXPECT_EQ(row(12).substr(9, second.size()), second);
    EXPECT_EQ(machine.dos().open_handles(), 0);
    fs::remove_all(dir);
  }
}

class HelpFileTest : public UiFixture {
 protected:
  void InstallTestHelp() {
    WriteHomeFile("TEST.HEL", ReadHostFile(fs::path(MIRALUX_TEST_DATA_DIR) / "ui" / "Test.hel"));
  }
  // Line number in the help window's row `row` (text from column 3).
  int ShownLine(int row) { return std::stoi(Cells(3, 3 + row, 24).substr(5, 2)); }
};

TEST_F(HelpFileTest, LoadMenuFileTakesSizesFromTheFile) {
  InstallTestHelp();
  MenuHandle menu = LoadMenuFile(p(), 0, 0, "Test.hel");
  ASSERT_NE(menu, 0);
  const MenuRecord* r = FindMenu(p(), menu);
  EXPECT_EQ(r->width, 24);
  EXPECT_EQ(r->count, 30);
  EXPECT_EQ(r->title, " Help on the test menu ");
  EXPECT_EQ(r->footer, " Esc = back ");
  EXPECT_EQ(MenuLineText(*r, 1), "Line 01 of the help text");
  EXPECT_EQ(r->hotKeys[0], 'A');
  EXPECT_EQ(r->hotKeys[29], 0);
  FreeMenu(p(), menu);
  // Given sizes are used as they are.
  menu = LoadMenuFile(p(), 7, 3, "Test.hel");
  r = FindMenu(p(), menu);
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(MenuLineText(*r, 3), "Line 03");
  FreeMenu(p(), menu);
  // A missing help file gives handle 0 and the program goes on, unlike a missing text file.
  EXPECT_EQ(LoadMenuFile(p(), 0, 0, "Nothere.hel"), 0);
  EXPECT_EQ(m().dos().open_handles(), 0);
}

TEST_F(HelpFileTest, ShowHelpOfThirtyLinesInTwelveRows) {
  InstallTestHelp();
  PushHelp(p(), "Test.hel");
  Then([&] {
    // Window at (2, 2): frame, then lines 1..10, a down arrow, no up arrow.
    for (int row = 0; row < 10; ++row) EXPECT_EQ(ShownLine(row), 1 + row);
    EXPECT_EQ(CharAt(2, 3), 0xBA);
    EXPECT_EQ(CharAt(2, 12), 0x19);
    EXPECT_EQ(CharAt(27, 12), 0x19);
    EXPECT_NE(Row(2).find(" Help on the test menu "), std::string::npos);
    EXPECT_NE(Row(13).find(" Esc = back "), std::string::npos);
  });
  Type({keys::kEnd});
  Then([&] {
    for (int row = 0; row < 10; ++row) EXPECT_EQ(ShownLine(row), 21 + row);
    EXPECT_EQ(CharAt(2, 3), 0x18);
    EXPECT_EQ(CharAt(27, 3), 0x18);
    EXPECT_EQ(CharAt(2, 12), 0xBA);
  });
  Type({'c'});
  Then([&] { EXPECT_EQ(ShownLine(0), 3); });
  Type({keys::kEsc});
  // 80 * 25 cells of 2 bytes; equal memory afterwards shows that closing the help restored what it
  // had covered.
  const std::vector<uint8_t> before = ScreenMemory(4000);
  ShowHelp(p(), 2, 2, 12);
  EXPECT_EQ(ScreenMemory(4000), before);
  EXPECT_TRUE(script_done());
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(HelpFileTest, OddHelpFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, count;
    std::string firstLine;
  };
  // The width is that of the longest title, footer or line text. A line without a comma counts in
  // full, 13 for "no comma here", yet shows empty because it is all key name; "k,last" counts 4.
  // The over-long line is cut to 255 characters, comma included, leaving 254.
  const Case cases[] = {
      {"empty file", "", 0, 0, ""},
      {"title only", "Title", 5, 0, ""},
      {"title and footer", "Title\r\nFooter\r\n", 6, 0, ""},
      {"lines without commas show empty", "T\r\nF\r\nno comma here\r\n,shown\r\n", 13, 2,
       "             "},
      {"no final newline", "T\r\nF\r\nk,last", 4, 1, "last"},
      {"over-long line", "T\r\nF\r\n," + std::string(300, 'x') + "\r\n", 254, 1,
       std::string(254, 'x')},
      {"binary junk", std::string("T\r\nF\r\n\x00\x01,\xFF\xFE\x1B", 12) + "\r\n", 3, 1,
       "\xFF\xFE\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHomeFile("ODD.HEL", c.bytes);
    MenuHandle menu = LoadMenuFile(p(), 0, 0, "Odd.hel");
    ASSERT_NE(menu, 0);
    const MenuRecord* r = FindMenu(p(), menu);
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->count, c.count);
    if (c.count > 0) {
      EXPECT_EQ(MenuLineText(*r, 1), c.firstLine);
    }
    // Menus with no lines get the same cursor keys, which must do nothing there; Esc is what ends
    // ViewText.
    Type({keys::kDown, keys::kEnd, keys::kPgDn, keys::kEsc});
    ViewText(p(), menu, 1, 1, 12, 0, 3, 2, 2);
    EXPECT_TRUE(script_done());
    FreeMenu(p(), menu);
  }
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

TEST_F(HelpFileTest, AHugeHelpFileIsShownAsFarAsItFits) {
  std::string file = "Title\r\nFooter\r\n";
  // Starting at 100001 keeps the numbers at six digits, so the lines are equally 11 wide. 65520 /
  // 11 gives 5956 whole lines, and the last one kept is number 105956.
  for (int i = 1; i <= 40000; ++i) file += ",Line " + std::to_string(100000 + i) + "\r\n";
  WriteHomeFile("HUGE.HEL", file);
  MenuHandle menu = LoadMenuFile(p(), 0, 0, "Huge.hel");
  ASSERT_NE(menu, 0);
  const MenuRecord* r = FindMenu(p(), menu);
  EXPECT_EQ(r->width, 11);
  // One menu's lines live in one 64 KB block: 65520 / 11 lines.
  EXPECT_EQ(r->count, 5956);
  Type({keys::kEnd});
  Then([&] { EXPECT_EQ(Cells(2, 11, 11), "Line 105956"); });
  Type({keys::kEsc});
  ViewText(p(), menu, 1, 1, 12, 0, 3, 2, 2);
  EXPECT_TRUE(script_done());
  FreeMenu(p(), menu);
}

TEST_F(HelpFileTest, NamesAreCutToTwentyCharacters) {
  // The cut name is what is opened; it is no valid DOS name, so the user
  // gets the no-help box.
  PushHelp(p(), "VeryLongHelpName.hel.extra");
  // The cut happens in PushHelp, before anything is opened: 16 letters plus ".hel" make the 20
  // characters kept.
  EXPECT_EQ(p().ui.HelpStack[0], "VeryLongHelpName.hel");
  Then([&] { EXPECT_NE(Row(13).find(WindowText(p(), 13)), std::string::npos); });
  Type({keys::kEsc});
  ShowHelp(p(), 3, 2, 18);
  EXPECT_TRUE(script_done());
}

}  // namespace
}  // namespace miralux
