// The launcher as a user runs it: command line, script file, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/launcher_home.h"
#include "program/setup/settings.h"
#include "program/setup/setup_file.h"

namespace {

namespace fs = std::filesystem;

// The program under test is looked up beside the running test binary, through the process's own
// /proc link, so the working directory CTest chooses does not matter. Both binaries must stay in
// the same folder.
fs::path Launcher() { return fs::read_symlink("/proc/self/exe").parent_path() / "miralux"; }

struct LaunchResult {
  // The exit status, or -1 when the command did not end by exiting. No exit status is negative, so
  // -1 cannot match one that a test expects.
  int status;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error. Bytes are kept as they are,
// line ends included.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file name in the temporary folder that no other test process uses at
// the same time (CTest runs the tests of this file in parallel).
fs::path UniqueTempFile(const std::string& name) {
  // The process id keeps parallel test processes apart, the counter keeps calls within one process
  // apart: process 4321 gets "4321-0-launcher_out.txt", then "4321-1-launcher_err.txt".
  static int counter = 0;
  return fs::path(::testing::TempDir()) /
         (std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
}

// Runs the launcher through the shell and blocks until it ends. `args` goes into the command line
// unchanged, so callers put single quotes around paths themselves.
LaunchResult Launch(const std::string& args) {
  const fs::path out = UniqueTempFile("launcher_out.txt");
  const fs::path err = UniqueTempFile("launcher_err.txt");
  std::string command =
      "'" + Launcher().string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  int raw = std::system(command.c_str());
  // system() returns a wait status, not an exit code, hence the two macros. Both output files must
  // be read here, before they are removed below.
  LaunchResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  // With an error code passed in, a failed removal does not throw and cannot fail the test.
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(err, ignored);
  return result;
}

fs::path WriteScript(const std::string& name, const std::string& text) {
  fs::path p = UniqueTempFile(name);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a launcher reads it.
  std::ofstream(p) << text;
  return p;
}

TEST(LauncherTest, VersionAndHelp) {
  LaunchResult version = Launch("--version");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  EXPECT_EQ(version.out.rfind("miralux ", 0), 0u) << version.out;
  LaunchResult help = Launch("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_EQ(Launch("--bogus").status, 2);
  EXPECT_EQ(Launch("--headless").status, 2);  // no script
}

TEST(LauncherTest, ScriptExitStatuses) {
  struct Case {
    const char* script;
    int status;
    const char* stderr_has;
  };
  // Status 2 is a script that is refused, 3 a wait-for whose text did not show in time, 4 a script
  // that ran out while the program was still running. The number between the colons is the script
  // line, counted from 1 with comment lines included: the unknown command after "# comment" and
  // "wait 0.1" is reported as ":3:".
  const Case cases[] = {
      // The program was still running: stopped, and said so.
      {"wait 0.5\n", 4, "the script ended while the program was still running"},
      // Waits that could never end.
      {"wait inf\n", 2, ":1: too long a wait: inf"},
      {"wait 1e30\n", 2, ":1: too long a wait: 1e30"},
      {"wait-for \"text\" 1e30\n", 2, ":1: too long a wait: 1e30"},
      {"# comment\nwait 0.1\nno-such-command\n", 2, ":3: unknown command: no-such-command"},
      {"wait-for \"text that never shows\" 2\n", 3, ":1: \"text that never shows\" did not show"},
  };
  for (const Case& c : cases) {
    fs::path script = WriteScript("launcher.script", c.script);
    LaunchResult r = Launch("--headless --script '" + script.string() + "'");
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_NE(r.err.find(c.stderr_has), std::string::npos) << r.err;
  }
  LaunchResult missing = Launch("--headless --script /nonexistent/script");
  EXPECT_EQ(missing.status, 2);
}

TEST(LauncherTest, HomeFolderIsDriveC) {
  fs::path home = UniqueTempFile("launcher_home");
  // The first launch needs a home path that does not exist, so anything left there is cleared.
  fs::remove_all(home);
  EXPECT_EQ(Launch("--headless --script x --home '" + home.string() + "'").status,
            2);  // must exist
  fs::create_directories(home);
  fs::path script = WriteScript("launcher_screen.script", "wait 1\nscreen\n");
  LaunchResult r =
      Launch("--headless --home '" + home.string() + "' --script '" + script.string() + "'");
  // The script ends without quitting the program, so 4 is the expected status here, not a failure.
  EXPECT_EQ(r.status, 4) << r.err;
  // The screen comes out as 25 text lines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  fs::remove_all(home);
}

// Names on the command line that cannot work stop the run before it starts.
TEST(LauncherTest, FilesThatCannotBeUsedGetOneLineAndStatus2) {
  // One existing folder serves two cases, once as the picture's file name and once as the script.
  const fs::path folder = UniqueTempFile("launcher_folder");
  fs::create_directories(folder);
  const fs::path script = WriteScript("launcher_ok.script", "wait 0.1\n");
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--headless --script '" + script.string() + "' --png /no/such/folder/out.png",
       "--png /no/such/folder/out.png: the folder /no/such/folder does not exist"},
      {"--headless --script '" + script.string() + "' --png '" + folder.string() + "'",
       "is a folder, not a file name"},
      {"--headless --script '" + folder.string() + "'", "is a folder, not a script file"},
      {"--headless --script /no/such/script", "--script /no/such/script: no such file"},
  };
  for (const Case& c : cases) {
    LaunchResult r = Launch(c.args);
    EXPECT_EQ(r.status, 2) << c.args << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one line end: the message is neither repeated nor followed by further text such as a
    // usage listing.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  fs::remove_all(folder);
}

// A home folder set up as after the first start, for scripts that begin in
// the main menu.
fs::path SetUpHome(const std::string& name) {
  // The folder belongs to the caller, who removes it at the end of the test.
  const fs::path home = UniqueTempFile(name);
  fs::remove_all(home);
  std::string error;
  // An ASSERT would need a function returning void, so a failure is recorded here and the test
  // goes on.
  EXPECT_TRUE(host::PrepareHome(home, error)) << error;
  miralux::Settings settings;
  settings.PageFileDirectory = "C:\\";
  std::string text;
  for (const std::string& line : miralux::SetupFileLines(settings)) text += line + "\r\n";
  // Binary mode keeps the "\r\n" line ends exactly as built above.
  std::ofstream(home / "setup.vtx", std::ios::binary) << text;
  return home;
}

TEST(LauncherTest, TheReadmeExampleExportsAPageAndQuits) {
  const std::string readme = Slurp(fs::path(MIRALUX_SOURCE_DIR) / "README.md");
  const std::string begin = "cat > export.script <<'END'\n";
  const size_t start = readme.find(begin);
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("\nEND\n", start);
  ASSERT_NE(end, std::string::npos);
  // `end` is the line end just before the closing END, and the + 1 keeps it, so the last command
  // is a complete line. `begin` has 28 characters: with start 100 and end 200 this takes 73
  // characters from 128, up to and including position 200.
  const std::string text = readme.substr(start + begin.size(), end + 1 - start - begin.size());
  // The script must quit the program itself, otherwise the run could not end with status 0.
  ASSERT_NE(text.find("type Q"), std::string::npos) << text;

  const fs::path home = SetUpHome("readme_home");
  const fs::path script = WriteScript("export.script", text);
  LaunchResult r =
      Launch("--headless --home '" + home.string() + "' --script '" + script.string() + "'");
  // Every line ran, the last ones quitting the program.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(Slurp(home / "PAGE100.TXT").find("Willkommen"), std::string::npos);
  fs::remove_all(home);
}

TEST(LauncherTest, TheMainHelpExplainsWhatTheScreenShowsInBothLanguages) {
  const fs::path home = SetUpHome("help_home");
  struct Case {
    const char* lang;
    // "Hauptmen" stops before the umlaut, so the match does not depend on how that letter is
    // encoded.
    const char* menu;
    const char* quit;
    std::vector<std::string> explained;
  } cases[] = {
      {"en",
       "Main menu",
       "Q",
       {"M0 100", "page memory 0", "Status row", "V+ T+", "teletext (T)", "TOP title list",
        "mark digit 0..F"}},
      {"de",
       "Hauptmen",
       "B",
       {"M0 100", "Seitenspeicher 0", "Statuszeile", "V+ T+", "Videotext (T)", "TOP-Titelliste",
        "Kennziffer 0..F"}},
  };
  for (const Case& c : cases) {
    // The order matters: the menu must be up before F1, and the screen is printed after End and
    // before Esc closes anything, so the words looked for are those in view at that moment. The
    // language's own quit key then ends the program.
    const fs::path script = WriteScript(
        "help.script", std::string("wait-for \"") + c.menu + "\" 30\nkey F1\nwait 0.5\nkey End\n" +
                           "wait 0.5\nscreen\nkey Esc\nkey Esc\ntype " + c.quit + "\n");
    LaunchResult r = Launch(std::string("--headless --lang ") + c.lang + " --home '" +
                            home.string() + "' --script '" + script.string() + "'");
    EXPECT_EQ(r.status, 0) << c.lang << r.err;
    for (const std::string& words : c.explained)
      EXPECT_NE(r.out.find(words), std::string::npos) << c.lang << ": " << words << "\n" << r.out;
  }
  fs::remove_all(home);
}

TEST(LauncherTest, TooLittleMemorySaysSoInWords) {
  const fs::path script = WriteScript("memory.script", "wait 5\nkey Enter\nwait 1\n");
  // Each size must come back in the message, so a fixed text would not pass for both.
  for (const char* bytes : {"1000", "20000"}) {
    LaunchResult r = Launch(std::string("--headless --free-memory ") + bytes + " --script '" +
                            script.string() + "'");
    EXPECT_NE(r.status, 0) << bytes;
    EXPECT_NE(r.err.find("memory"), std::string::npos) << bytes << ": " << r.err;
    EXPECT_NE(r.err.find(std::string("--free-memory ") + bytes + " is too small"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
