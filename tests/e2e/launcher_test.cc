// The launcher as a user runs it: command line, script file, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path Launcher() { return fs::read_symlink("/proc/self/exe").parent_path() / "miralux"; }

struct LaunchResult {
  int status;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file name in the temporary folder that no other test process uses at
// the same time (CTest runs the tests of this file in parallel).
fs::path UniqueTempFile(const std::string& name) {
  static int counter = 0;
  return fs::path(::testing::TempDir()) /
         (std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
}

LaunchResult Launch(const std::string& args) {
  const fs::path out = UniqueTempFile("launcher_out.txt");
  const fs::path err = UniqueTempFile("launcher_err.txt");
  std::string command =
      "'" + Launcher().string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  int raw = std::system(command.c_str());
  LaunchResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(err, ignored);
  return result;
}

fs::path WriteScript(const std::string& name, const std::string& text) {
  fs::path p = UniqueTempFile(name);
  std::ofstream(p) << text;
  return p;
}

TEST(LauncherTest, VersionAndHelp) {
  LaunchResult version = Launch("--version");
  EXPECT_EQ(version.status, 0);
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
  const Case cases[] = {
      {"wait 0.5\n", 0, ""},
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
  fs::remove_all(home);
  EXPECT_EQ(Launch("--headless --script x --home '" + home.string() + "'").status,
            2);  // must exist
  fs::create_directories(home);
  fs::path script = WriteScript("launcher_screen.script", "wait 1\nscreen\n");
  LaunchResult r =
      Launch("--headless --home '" + home.string() + "' --script '" + script.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // The screen comes out as 25 text lines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  fs::remove_all(home);
}

}  // namespace
