#include "host/launcher_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace host {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path_ = fs::temp_directory_path() /
            ("launcher_home_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LauncherHome, DefaultHomeFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/u", "/data/miralux"},
      {nullptr, "/home/u", "/home/u/.local/share/miralux"},
      {"", "/home/u", "/home/u/.local/share/miralux"},
      {"relative/dir", "/home/u", "/home/u/.local/share/miralux"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultHomeFolder(c.xdg, c.home), fs::path(c.expected)) << c.expected;
}

TEST(LauncherHome, LanguageFromLocale) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de"},
      {nullptr, nullptr, "de_AT", "de"},
      {nullptr, nullptr, "de", "de"},
      {nullptr, nullptr, "en_GB.UTF-8", "en"},
      {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "dex_XX", "en"},
      {"en_US.UTF-8", nullptr, "de_DE.UTF-8", "en"},
      {"", "de_CH.UTF-8", "en_US", "de"},
      {nullptr, nullptr, nullptr, "en"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.all, c.messages, c.lang), c.expected) << (c.lang ? c.lang : "-");
}

// The table parsed back the way the program reads it: six lines a station.
std::vector<std::string> StationNames(const std::string& table) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = table.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(table.substr(start, pos - start));
  EXPECT_EQ(start, table.size()) << "every line ends in CR LF";
  std::vector<std::string> names;
  size_t i = 0;
  for (; i + 6 <= lines.size() && !lines[i].empty(); i += 6) {
    EXPECT_LE(lines[i].size(), 6u) << lines[i];
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(lines[i + k] == "J" || lines[i + k] == "N");
    EXPECT_EQ(lines[i + 5], "40");
    names.push_back(lines[i]);
  }
  EXPECT_EQ(i + 1, lines.size()) << "one empty line closes the table";
  EXPECT_TRUE(lines.back().empty());
  return names;
}

TEST(LauncherHome, StationTableListsDemoAndGermanStations) {
  std::vector<std::string> names = StationNames(DefaultStationTable());
  for (const char* expected : {"MIRA", "KANAL7", "ARD", "ZDF", "RTL", "SAT.1", "PRO 7", "3sat"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  EXPECT_LE(names.size(), 30u);
  // A name that is part of a later one would take that station's headers.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_EQ(names[j].find(names[i]), std::string::npos) << names[i] << " in " << names[j];
}

TEST(LauncherHome, PrepareHomeMakesFolderAndTableOnce) {
  TempDir dir;
  fs::path home = dir.path() / "a" / "miralux";
  std::string error;
  ASSERT_TRUE(PrepareHome(home, error)) << error;
  EXPECT_EQ(ReadFile(home / "Sender.tab"), DefaultStationTable());

  // A user's own table, in any case of its name, is left alone.
  fs::remove(home / "Sender.tab");
  std::ofstream(home / "SENDER.TAB") << "ARD\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n";
  ASSERT_TRUE(PrepareHome(home, error)) << error;
  EXPECT_FALSE(fs::exists(home / "Sender.tab"));
  EXPECT_EQ(ReadFile(home / "SENDER.TAB"), "ARD\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n");
}

TEST(LauncherHome, PrepareHomeRefusesAFile) {
  TempDir dir;
  fs::create_directories(dir.path());
  std::ofstream(dir.path() / "plain") << "x";
  std::string error;
  EXPECT_FALSE(PrepareHome(dir.path() / "plain", error));
  EXPECT_NE(error.find("plain"), std::string::npos) << error;
}

TEST(LauncherHome, FindDataDirBesideOrAboveTheBinary) {
  TempDir dir;
  auto make_set = [](const fs::path& d) {
    fs::create_directories(d / "de");
    fs::create_directories(d / "en");
  };
  // Build tree: build/miralux with build/share/miralux.
  make_set(dir.path() / "build" / "share" / "miralux");
  EXPECT_EQ(FindDataDir(dir.path() / "build" / "miralux", {}),
            dir.path() / "build" / "share" / "miralux");
  // Installed: prefix/bin/miralux with prefix/share/miralux.
  make_set(dir.path() / "prefix" / "share" / "miralux");
  EXPECT_EQ(FindDataDir(dir.path() / "prefix" / "bin" / "miralux", {}),
            dir.path() / "prefix" / "share" / "miralux");
  // Elsewhere: the known places, and only folders with both language sets.
  fs::create_directories(dir.path() / "half" / "de");
  EXPECT_EQ(FindDataDir("/nowhere/miralux",
                        {dir.path() / "half", dir.path() / "prefix" / "share" / "miralux"}),
            dir.path() / "prefix" / "share" / "miralux");
  EXPECT_EQ(FindDataDir("/nowhere/miralux", {dir.path() / "half"}), fs::path());
}

TEST(LauncherHome, ResourceDirsLanguageFirst) {
  TempDir dir;
  fs::create_directories(dir.path() / "en");
  EXPECT_EQ(ResourceDirsFor(dir.path(), "en"), std::vector<fs::path>{dir.path() / "en"});
  fs::create_directories(dir.path() / "common");
  EXPECT_EQ(ResourceDirsFor(dir.path(), "de"),
            (std::vector<fs::path>{dir.path() / "de", dir.path() / "common"}));
}

}  // namespace
}  // namespace host
