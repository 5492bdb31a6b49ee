#include "archive/archive_home.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "archive/page_fixtures.h"
#include "program/setup/setup_file.h"

namespace archive {
namespace {

namespace fs = std::filesystem;

class ArchiveHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(home_); }

  void WriteFile(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((home_ / relative).parent_path());
    std::ofstream(home_ / relative, std::ios::binary) << bytes;
  }
  static std::string Record(uint16_t page = 0x100) {
    FixturePage fixture;
    fixture.page = page;
    const miralux::PageImage image = MakePageImage(fixture);
    return std::string(image.begin(), image.end());
  }
  void WriteSetup(const std::string& directory) {
    miralux::Settings settings;
    settings.PageFileDirectory = directory;
    std::string text;
    for (const std::string& line : miralux::SetupFileLines(settings)) text += line + "\r\n";
    WriteFile("setup.vtx", text);
  }

  fs::path home_;
};

TEST_F(ArchiveHomeTest, FindsStationsInThePageFileDirectoryOfTheSetup) {
  WriteSetup("C:\\TT");
  // DOS names match without regard to case.
  WriteFile("TT/Tele1/ard00.VTX", Record(0x100));
  WriteFile("TT/Tele1/ARD50.vtx", Record(0x150));
  WriteFile("TT/TELE8/ARD8F.vtx", Record(0x88F));
  WriteFile("TT/Tele1/ARDAP.vtx", "");
  WriteFile("TT/TELE3/SAT_100.vtx", Record(0x300));
  WriteFile("TT/Tele1/ZDFAP.vtx", "");  // a title list without pages
  WriteFile("TT/Tele1/notes.txt", "not a page");
  WriteFile("TELE1/RTL00.vtx", Record());  // outside the page file directory
  WriteFile("Sender.tab", "ARD\r\nJ\r\nN\r\nN\r\nN\r\n40\r\nSAT.1\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n");

  HomeArchive archive;
  std::string error;
  ASSERT_TRUE(OpenHomeArchive(home_, archive, error)) << error;
  ASSERT_EQ(archive.stations.size(), 2u);
  const StationFiles& ard = archive.stations[0];
  EXPECT_EQ(ard.name, "ARD");
  EXPECT_EQ(ard.file_part, "ARD");
  EXPECT_EQ((std::vector<uint16_t>{0x100, 0x150, 0x88F}),
            (std::vector<uint16_t>{ard.pages.begin()->first, std::next(ard.pages.begin())->first,
                                   ard.pages.rbegin()->first}));
  EXPECT_EQ(ard.title_list.filename(), "ARDAP.vtx");
  const StationFiles& sat = archive.stations[1];
  EXPECT_EQ(sat.name, "SAT.1");  // as the station table spells it
  EXPECT_EQ(StationFolder(sat), "SAT_1");
  EXPECT_EQ(sat.pages.count(0x300), 1u);

  EXPECT_EQ(FindStation(archive, "sat.1"), &sat);
  EXPECT_EQ(FindStation(archive, "SAT_1"), &sat);
  EXPECT_EQ(FindStation(archive, "Ard"), &ard);
  EXPECT_EQ(FindStation(archive, "ZDF"), nullptr);
}

TEST_F(ArchiveHomeTest, WithoutSetupOrWithItsFolderGoneThePagesLieInTheHome) {
  WriteFile("TELE1/RTL00.vtx", Record());
  WriteFile("TELE1/00.vtx", Record());  // saved before a station was known
  HomeArchive archive;
  std::string error;
  ASSERT_TRUE(OpenHomeArchive(home_, archive, error)) << error;
  ASSERT_EQ(archive.stations.size(), 2u);
  EXPECT_EQ(archive.stations[0].name, "");
  EXPECT_EQ(StationFolder(archive.stations[0]), "_");
  EXPECT_EQ(archive.stations[1].name, "RTL");

  WriteSetup("C:\\GONE");
  ASSERT_TRUE(OpenHomeArchive(home_, archive, error)) << error;
  EXPECT_EQ(archive.stations.size(), 2u);

  EXPECT_FALSE(OpenHomeArchive(home_ / "missing", archive, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(ArchiveHomeTest, DamagedPageFilesAreToldApart) {
  std::string bad_control = Record();
  bad_control[miralux::kImageRow25 + 4] = static_cast<char>(0x4A);
  struct Case {
    const char* name;
    std::string bytes;
    bool good;
    const char* says;
  };
  const Case cases[] = {
      {"two subpages", Record() + Record(), true, ""},
      {"empty", "", false, "no whole page"},
      {"short", std::string(500, ' '), false, "no whole page"},
      {"cut off", Record() + std::string(100, ' '), false, "part of a page"},
      {"no page image", Record() + bad_control, false, "record 2 is no page"},
  };
  for (const Case& c : cases) {
    WriteFile("page.vtx", c.bytes);
    std::vector<miralux::PageImage> records;
    std::string error;
    EXPECT_EQ(ReadPageFile(home_ / "page.vtx", records, error), c.good) << c.name;
    if (c.good) {
      EXPECT_EQ(records.size(), 2u);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
      EXPECT_TRUE(records.empty());
    }
  }
  std::vector<miralux::PageImage> records;
  std::string error;
  EXPECT_FALSE(ReadPageFile(home_ / "none.vtx", records, error));
  EXPECT_EQ(error, "cannot be read");
}

}  // namespace
}  // namespace archive
