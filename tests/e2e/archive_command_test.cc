// The archive's commands as a user runs them: `miralux search` and
// `miralux export` on a home folder, through the binary, with their output,
// messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "archive/page_fixtures.h"

namespace {

namespace fs = std::filesystem;
using archive::FixturePage;
using miralux::NationalSet;

fs::path Binary() { return fs::read_symlink("/proc/self/exe").parent_path() / "miralux"; }

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
  int status;
  std::string out, err;
};

class ArchiveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        archive::FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    home_ = dir_ / "home";
    fs::create_directories(home_);
    archive::WriteFixtureSetup(home_);
    // Three stations in three national sub-sets.
    AddPage("ARD", NationalSet::kGerman, 0x100, {"Verkehr: Straße gesperrt", "Grüße"});
    AddPage("ARD", NationalSet::kGerman, 0x101, {"Wetter: 25° heiß"});
    AddPage("CT", NationalSet::kCzechSlovak, 0x100, {"Počasí na zítřek", "Praha 25 C"});
    AddPage("F2", NationalSet::kFrench, 0x300, {"Météo: été chaud", "Paris 25 C"});
  }
  void TearDown() override { fs::remove_all(dir_); }

  void AddPage(const std::string& station, NationalSet set, uint16_t page,
               std::vector<std::string> rows, int subpages = 1) {
    std::vector<miralux::PageImage> records;
    for (int s = 0; s < subpages; ++s) {
      FixturePage fixture;
      fixture.page = page;
      fixture.set = set;
      fixture.subcode = static_cast<uint16_t>(subpages > 1 ? s + 1 : 0);
      fixture.header = station + " " + std::to_string(page >> 8) + "xx";
      fixture.rows = rows;
      records.push_back(archive::MakePageImage(fixture));
    }
    archive::WriteFixturePageFile(home_, station, page, records);
  }

  Result Run(const std::string& args) {
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    const std::string command =
        "'" + Binary().string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
  }
  std::string Home() const { return "--home '" + home_.string() + "'"; }

  fs::path dir_, home_;
};

TEST_F(ArchiveCommandTest, SearchFindsNationalLettersAcrossStations) {
  struct Case {
    std::string args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"Straße", 0, "ARD 100/1 1: Verkehr: Straße gesperrt\n"},
      {"-i STRASSE", 0, "ARD 100/1 1: Verkehr: Straße gesperrt\n"},
      {"Počasí", 0, "CT 100/1 1: Počasí na zítřek\n"},
      {"č", 0, "CT 100/1 1: Počasí na zítřek\n"},
      {"-i pocasi", 0, "CT 100/1 1: Počasí na zítřek\n"},
      {"été", 0, "F2 300/1 1: Météo: été chaud\n"},
      {"-i 'meteo|strasse'", 0,
       "ARD 100/1 1: Verkehr: Straße gesperrt\nF2 300/1 1: Météo: été chaud\n"},
      {"'25°'", 0, "ARD 101/1 1: Wetter: 25° heiß\n"},
      {"'25 C'", 0, "CT 100/1 2: Praha 25 C\nF2 300/1 2: Paris 25 C\n"},
      {"--station F2 --station ct '25 C'", 0, "F2 300/1 2: Paris 25 C\nCT 100/1 2: Praha 25 C\n"},
      {"'^Gr..e$'", 0, "ARD 100/1 2: Grüße\n"},
      {"strasse", 1, ""},
      {"Schnee", 1, ""},
  };
  for (const Case& c : cases) {
    const Result r = Run("search " + Home() + " " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, "") << c.args;
  }
}

TEST_F(ArchiveCommandTest, ErrorsAreOneLineWithExitStatusTwo) {
  struct Case {
    std::string args;
    std::string err_has;
  };
  const Case cases[] = {
      {"search " + Home() + " --station ZDF x", "no station ZDF in"},
      {"search --home '" + (dir_ / "nowhere").string() + "' x", "no home folder"},
      {"search " + Home() + " '('", "bad regular expression \"(\""},
      {"search " + Home(), "needs a regular expression"},
      {"export " + Home() + " --station ZDF --format txt '" + (dir_ / "o").string() + "'",
       "no station ZDF in"},
      {"export --home '" + (dir_ / "nowhere").string() + "' --format txt o", "no home folder"},
      {"export " + Home() + " --format gif o", "unknown format \"gif\""},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // Writing into a file that is no folder.
  std::ofstream(dir_ / "file") << "x";
  const Result r = Run("export " + Home() + " --format txt '" + (dir_ / "file").string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is no folder"), std::string::npos) << r.err;
}

TEST_F(ArchiveCommandTest, DamagedPageFilesAreNamedAndSkipped) {
  fs::create_directories(home_ / "TELE2");
  std::ofstream(home_ / "TELE2" / "ARD00.vtx") << std::string(700, 'x');
  const Result search = Run("search " + Home() + " -i strasse");
  EXPECT_EQ(search.status, 2);  // as grep after an error, matches or not
  EXPECT_EQ(search.out, "ARD 100/1 1: Verkehr: Straße gesperrt\n");
  EXPECT_NE(search.err.find("ARD00.vtx: holds no whole page (700 bytes)"), std::string::npos)
      << search.err;

  const fs::path out = dir_ / "text";
  const Result exported = Run("export " + Home() + " --format txt '" + out.string() + "'");
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("skipped damaged page file"), std::string::npos) << exported.err;
  EXPECT_NE(exported.err.find("ARD00.vtx"), std::string::npos) << exported.err;
  EXPECT_EQ(exported.out, "4 pages of 3 stations exported as txt to " + out.string() + "\n");
  EXPECT_TRUE(fs::exists(out / "ARD" / "100.txt"));
  EXPECT_FALSE(fs::exists(out / "ARD" / "200.txt"));
}

TEST_F(ArchiveCommandTest, TextExportIsUtf8WithTwentyFourLinesASubpage) {
  AddPage("CT", NationalSet::kCzechSlovak, 0x200,
          {"Zprávy",
           "\x17\x7F\x7F\x07"
           "mosaics blank"},
          2);
  const fs::path out = dir_ / "text";
  const Result r =
      Run("export " + Home() + " --station ct --pages 200-2FF --format txt '" + out.string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress line without a terminal
  const std::string text = Slurp(out / "CT" / "200.txt");
  const std::string subpage =
      " M1 2   CT 2xx\nZprávy\n    mosaics blank\n" + std::string(21, '\n') + "\n";
  EXPECT_EQ(text, subpage + subpage);
  EXPECT_FALSE(fs::exists(out / "CT" / "100.txt"));  // outside --pages
}

TEST_F(ArchiveCommandTest, HelpForBothCommands) {
  const Result exp = Run("export --help");
  EXPECT_EQ(exp.status, 0);
  EXPECT_NE(exp.out.find("--format html|png|t42|tti|txt OUT"), std::string::npos) << exp.out;
  const Result search = Run("search --help");
  EXPECT_EQ(search.status, 0);
  EXPECT_NE(search.out.find("Usage: miralux search"), std::string::npos) << search.out;
  const Result main = Run("--help");
  EXPECT_NE(main.out.find("miralux export [options] OUT"), std::string::npos) << main.out;
}

}  // namespace
