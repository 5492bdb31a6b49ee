// What `cmake --install` puts on a system besides the program and its data:
// the manual page, made from --help, and bash completion of the options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Standard output of a shell command, and its exit status.
std::pair<int, std::string> RunShell(const std::string& command, const fs::path& out) {
  int raw = std::system((command + " >'" + out.string() + "' 2>&1").c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out)};
}

std::set<std::string> LongOptions(const std::string& text) {
  std::set<std::string> options;
  std::regex option(R"(--[a-z][a-z-]*)");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    options.insert(it->str());
  return options;
}

class PackagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::temp_directory_path() / ("miralux-install-" + std::to_string(::getpid()));
    fs::remove_all(prefix_);
    fs::create_directories(prefix_);
    auto [status, out] = RunShell(
        "cmake --install '" + BuildDir().string() + "' --prefix '" + prefix_.string() + "'",
        prefix_ / "install.log");
    ASSERT_EQ(status, 0) << out;
    help_ =
        RunShell("'" + (BuildDir() / "miralux").string() + "' --help", prefix_ / "help.txt").second;
  }
  void TearDown() override { fs::remove_all(prefix_); }

  fs::path prefix_;
  std::string help_;
};

TEST_F(PackagingTest, ManualPageTellsWhatHelpTells) {
  const fs::path page = prefix_ / "share/man/man1/miralux.1";
  ASSERT_TRUE(fs::exists(page));
  std::string roff = Slurp(page);
  EXPECT_EQ(roff.rfind(".TH MIRALUX 1", 0), 0u);
  for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SH EXIT STATUS"})
    EXPECT_NE(roff.find(section), std::string::npos) << section;
  // roff writes a hyphen as \-; read back, the page names every option.
  std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  const std::set<std::string> options = LongOptions(help_);
  ASSERT_GE(options.size(), 10u) << help_;
  for (const std::string& option : options)
    EXPECT_NE(text.find(option), std::string::npos) << option;
  EXPECT_NE(text.find("wait-for"), std::string::npos);
  // The keys of the main menu come from its help file, how to use the
  // program, the files and signals from the README, the archive commands
  // from their own --help.
  for (const char* section : {".SH MAIN MENU KEYS", ".SH USING MIRALUX", ".SH TELETEXT SIGNALS",
                              ".SH EXPORT", ".SH SEARCH", ".SH FILES", ".SH SIGNALS"})
    EXPECT_NE(roff.find(section), std::string::npos) << section;
  for (const char* phrase : {"Special menu: TOP, alarm, clock, stations, registers.",
                             "Esc leaves the program.", "SIGTERM", "TELEm/STATIONnn.vtx",
                             "--format FORMAT", "ignore case and accents", "multicast joining"})
    EXPECT_NE(text.find(phrase), std::string::npos) << phrase;
  // man itself renders it without complaint, where it is installed.
  if (std::system("command -v man >/dev/null 2>&1") == 0) {
    auto [status, out] =
        RunShell("MANWIDTH=80 man --warnings -l '" + page.string() + "'", prefix_ / "man.txt");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
  }
}

TEST_F(PackagingTest, BashCompletesEveryOptionAndItsValues) {
  const fs::path completion = prefix_ / "share/bash-completion/completions/miralux";
  ASSERT_TRUE(fs::exists(completion));
  // The options of --help are those the completion knows, no more, no less.
  std::set<std::string> help_options = LongOptions(help_);
  std::string script = Slurp(completion);
  std::string known = script.substr(0, script.find("case $prev"));
  EXPECT_EQ(LongOptions(known), help_options);

  struct Case {
    const char* words;  // the command line so far, the last word being completed
    const char* offered;
  };
  const Case cases[] = {
      {"miralux --la", "--lang"},
      {"miralux --lang ", "de en"},
      {"miralux --board l", "lpt2 lpt1 lpt3"},
      {"miralux --source d", "demo demo2 demo3"},
      {"miralux --headless --sc", "--script"},
      {"miralux ex", "export"},
      {"miralux export --format ", "html png t42 tti txt"},
      {"miralux export --st", "--station"},
      {"miralux search -", "--home --station -i --help"},
  };
  for (const Case& c : cases) {
    std::string words = c.words;
    std::string command =
        "bash -c 'source \"" + completion.string() + "\"; COMP_WORDS=(" + words +
        (words.back() == ' ' ? "\"\"" : "") +
        "); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _miralux; echo \"${COMPREPLY[*]}\"'";
    auto [status, out] = RunShell(command, prefix_ / "complete.txt");
    EXPECT_EQ(status, 0) << c.words << ": " << out;
    EXPECT_EQ(out, std::string(c.offered) + "\n") << c.words;
  }
  // Station names come from the page files of the home folder.
  fs::create_directories(prefix_ / "home" / "TELE1");
  fs::create_directories(prefix_ / "home" / "TELE4");
  for (const char* file :
       {"TELE1/ARD00.vtx", "TELE1/ARDAP.vtx", "TELE4/RAI10.vtx", "TELE1/RAI99.vtx"})
    std::ofstream(prefix_ / "home" / file) << "x";
  auto [status, out] =
      RunShell("bash -c 'source \"" + completion.string() +
                   "\"; COMP_WORDS=(miralux search --home \"" + (prefix_ / "home").string() +
                   "\" --station \"\"); COMP_CWORD=5; _miralux; echo \"${COMPREPLY[*]}\"'",
               prefix_ / "complete.txt");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "ARD RAI\n");
}

}  // namespace
