// The text user interface toolkit driven like a user would drive it: the
// program runs headless in virtual time, keys go into the BIOS buffer, and
// the checks read the screen text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/headless.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/toolkit.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

class UiSessionTest : public ::testing::Test {
 protected:
  UiSessionTest() {
    home_ = fs::temp_directory_path() /
            ("miralux-ui-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(home_);
  }
  ~UiSessionTest() override {
    session_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // Starts the toolkit with the English texts and the test help file, then
  // runs `body`; its result is the exit code.
  void Start(std::function<int(Program&)> body,
             std::vector<fs::path> resources = {fs::path(MIRALUX_SOURCE_DIR) / "data" / "en",
                                                fs::path(MIRALUX_TEST_DATA_DIR) / "ui"}) {
    pc::MachineConfig config;
    config.home = home_;
    config.resource_dirs = std::move(resources);
    session_ = std::make_unique<host::HeadlessSession>(config, [body](pc::Machine& m) {
      m.SetVideoMode(3);
      Program p(m);
      ToolkitInit(p);
      LoadTextResources(p);
      return body(p);
    });
  }

  host::HeadlessSession& s() { return *session_; }
  bool Shows(const std::string& text) { return s().Screen().find(text) != std::string::npos; }

  fs::path home_;
  std::unique_ptr<host::HeadlessSession> session_;
  static inline int counter_ = 0;
};

// A menu of 20 lines "Line 01".."Line 20" with hot keys a..t at (10, 3), 5
// lines visible; every selection is reported on row 25 until Esc.
int MenuProgram(Program& p) {
  SetGlobalKeys(p, "1,2,3,4,5,6,7,8");
  MenuHandle menu = DefineMenu(p, 12, 20, 1, 4, "Lines", "Esc");
  for (int i = 1; i <= 20; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c, Line %02d", 'a' + i - 1, i);
    SetMenuLine(p, menu, static_cast<uint16_t>(i), text);
  }
  ShowMenu(p, 10, 3, 7, 4, 14, 1, 0, 7, menu, 2, 2);
  uint16_t line = 4;
  for (int round = 1;; ++round) {
    KeyCode key = 0;
    MenuSelect(p, menu, KeySet{kKeyEnter, kKeyEsc, kKeyGlobal}, line, key);
    char report[80];
    std::snprintf(report, sizeof report, "#%d line %d key %d global %d   ", round, line, key,
                  p.ui.LastGlobalKey);
    WriteText(p, 1, 25, 0, 0x07, report);
    if (key == kKeyEsc) break;
  }
  FreeMenu(p, menu);
  FreeGlobalKeys(p);
  WriteText(p, 1, 24, 0, 0x07, "menu closed");
  return 0;
}

TEST_F(UiSessionTest, MenuKeys) {
  Start(MenuProgram);
  ASSERT_TRUE(s().WaitFor("Line 04"));
  EXPECT_TRUE(Shows("↑ Line 04    ↑"));  // shown from line 4: lines above are hidden
  EXPECT_TRUE(Shows("↓ Line 08    ↓"));

  struct Step {
    std::vector<std::string> keys;
    std::string report;
    std::string shown;  // a line of the list on screen afterwards
  };
  const Step steps[] = {
      {{"Down", "Down", "Down", "Down", "Enter"}, "#1 line 8 key 13", "║ Line 05    ║"},
      {{"Down", "Enter"}, "#2 line 9 key 13", "↓ Line 09    ↓"},
      {{"PgUp", "Enter"}, "#3 line 1 key 13", "║ Line 01    ║"},
      {{"PgUp", "Up", "Enter"}, "#4 line 1 key 13", "║ Line 01    ║"},
      {{"PgDn", "PgDn", "PgDn", "PgDn", "Enter"}, "#5 line 20 key 13", "↑ Line 16    ↑"},
      {{"PgDn", "Down", "Enter"}, "#6 line 20 key 13", "║ Line 20    ║"},
      {{"c"}, "#7 line 3 key 13", "↑ Line 03    ↑"},
      {{"End", "B"}, "#8 line 2 key 13", "↑ Line 02    ↑"},
      {{"3"}, "#9 line 2 key 50 global 3", "↑ Line 02    ↑"},
      {{"Down", "Down", "Esc"}, "#10 line 4 key 27", "menu closed"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.report);
    for (const std::string& k : step.keys) {
      if (k.size() == 1) {
        ASSERT_TRUE(s().Type(k));
      } else {
        ASSERT_TRUE(s().Key(k));
      }
    }
    ASSERT_TRUE(s().WaitFor(step.report, 5)) << s().Screen();
    s().Wait(0.1);
    EXPECT_TRUE(Shows(step.shown)) << s().Screen();
  }
  s().Wait(0.5);
  EXPECT_TRUE(s().finished());
  EXPECT_EQ(s().exit_code(), 0);
}

int EditorProgram(Program& p) {
  WindowHandle w = OpenWindow(p, 20, 10, 16, 3, 15, 3, 2, 2);
  for (int round = 1; round <= 3; ++round) {
    std::string digits = "12";
    KeyCode key = 0;
    EditDigits(p, w, 1, 5, 14, digits, key);
    WriteText(p, 1, 20 + round, 0, 0x07,
              "digits [" + digits + "] key " + std::to_string(key) + " #" + std::to_string(round));
  }
  int32_t number = 40;
  KeyCode key = 0;
  EditNumber(p, w, 1, 3, 14, true, number, key);
  WriteText(p, 1, 24, 0, 0x07, "number " + std::to_string(number) + " key " + std::to_string(key));
  CloseWindow(p, w);
  const bool answer = AskYesNo(p, 30, 8, 15, 4, 0, 7, 2, 2, true, "Print page ?");
  WriteText(p, 1, 25, 0, 0x07, answer ? "answer yes" : "answer no ");
  return 0;
}

TEST_F(UiSessionTest, EditorsAndQuestion) {
  Start(EditorProgram);
  ASSERT_TRUE(s().WaitFor("12"));
  // Right stops in front of the empty tail; the digit overwrites position 2.
  s().Key("Right");
  s().Key("Right");
  s().Key("Right");
  s().Type("9a");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitFor("digits [129  ] key 13 #1", 5)) << s().Screen();
  // Esc keeps the variable although the field shows the edit.
  s().Type("77");
  s().Key("Esc");
  ASSERT_TRUE(s().WaitFor("digits [12] key 27 #2", 5)) << s().Screen();
  // Ins, Del and Backspace.
  s().Key("Ins");
  s().Type("5");
  s().Key("End");
  s().Key("Backspace");
  s().Key("Home");
  s().Key("Del");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitFor("digits [1    ] key 13 #3", 5)) << s().Screen();
  // Ctrl+Y clears; a minus only where all before it is blank.
  s().Key("Ctrl+Y");
  s().Type("-7-");
  s().Key("Enter");
  ASSERT_TRUE(s().WaitFor("number -7 key 13", 5)) << s().Screen();
  ASSERT_TRUE(s().WaitFor("<Y>es", 5));
  EXPECT_TRUE(Shows("<N>o"));
  s().Key("Up");
  s().Key("Esc");  // the default, whatever is highlighted
  ASSERT_TRUE(s().WaitFor("answer yes", 5)) << s().Screen();
  EXPECT_FALSE(Shows("<N>o"));
}

TEST_F(UiSessionTest, HelpOfThirtyLinesInTwelveRows) {
  Start([](Program& p) {
    PushHelp(p, "Test.hel");
    ShowHelp(p, 2, 2, 12);
    WriteText(p, 1, 25, 0, 0x07, "help closed");
    PopHelp(p);
    ShowHelp(p, 2, 2, 12);  // nothing on the stack
    WriteText(p, 1, 24, 0, 0x07, "no-help box closed");
    return 0;
  });
  ASSERT_TRUE(s().WaitFor("Line 10 of the help text"));
  EXPECT_TRUE(Shows("Help on the test menu"));
  EXPECT_TRUE(Shows("║Line 01 of the help text║"));
  EXPECT_TRUE(Shows("↓Line 10 of the help text↓"));
  EXPECT_FALSE(Shows("Line 11"));
  s().Key("End");
  ASSERT_TRUE(s().WaitFor("Line 30 of the help text", 5));
  EXPECT_TRUE(Shows("↑Line 21 of the help text↑"));
  EXPECT_TRUE(Shows("║Line 30 of the help text║"));
  s().Key("Down");
  s().Wait(0.2);
  EXPECT_TRUE(Shows("║Line 30 of the help text║"));
  s().Type("e");
  ASSERT_TRUE(s().WaitFor("↑Line 05 of the help text↑", 5)) << s().Screen();
  s().Key("Enter");  // does nothing in the viewer
  s().Wait(0.2);
  EXPECT_FALSE(Shows("help closed"));
  s().Key("Esc");
  ASSERT_TRUE(s().WaitFor("help closed", 5));
  ASSERT_TRUE(s().WaitFor("No help available", 5)) << s().Screen();
  s().Key("Esc");
  ASSERT_TRUE(s().WaitFor("no-help box closed", 5));
}

TEST_F(UiSessionTest, MissingResourceFileEndsWithExitCodeOne) {
  const fs::path set = home_ / "set";
  fs::create_directories(set);
  fs::copy_file(fs::path(MIRALUX_SOURCE_DIR) / "data" / "en" / "Maintext.win",
                set / "Maintext.win");
  Start([](Program&) { return 0; }, {set});
  s().Wait(1);
  ASSERT_TRUE(s().finished());
  EXPECT_EQ(s().exit_code(), 1);
  EXPECT_EQ(s().ScreenRow(9).substr(9), "!!!!!!!!!!!!!!!!!  Programmabbruch !!!!!!!!!!!!!!!");
  EXPECT_EQ(s().ScreenRow(11).substr(9), "Datei : ERRTEXTE.MLX nicht gefunden");
}

TEST_F(UiSessionTest, ToolkitErrorShowsARedBoxAndEndsWithZero) {
  Start([](Program& p) {
    MenuHandle never = 0;
    ShowMenu(p, 1, 1, 0, 1, 15, 1, 0, 7, never, 2, 2);
    return 5;  // not reached
  });
  ASSERT_TRUE(s().WaitFor("Internal error: menu not defined", 5)) << s().Screen();
  EXPECT_TRUE(Shows("Attention"));
  EXPECT_FALSE(s().finished());
  s().Key("Enter");
  s().Wait(0.5);
  ASSERT_TRUE(s().finished());
  EXPECT_EQ(s().exit_code(), 0);
}

}  // namespace
}  // namespace miralux
