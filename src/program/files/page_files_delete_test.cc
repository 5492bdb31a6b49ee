/*
 * Runs PageFilesDelete on a small set of files below C:\TT and compares what is left in each
 * magazine folder. SetUp lays out page files of several stations, files saved without a station
 * and a text file that must survive. Names come back sorted, so the expected lists have to be in
 * sorted order as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/files/files_test_support.h"
#include "program/files/page_file.h"

namespace miralux {
namespace {

class PageFilesDeleteTest : public testing::FilesTest {
 protected:
  void SetUp() override {
    p().settings.PageFileDirectory = "C:\\TT";
    for (const char* name :
         {"TELE1/ARD00.vtx", "TELE1/ARDA5.vtx", "TELE1/AP.vtx", "TELE1/A5.vtx", "TELE1/SAT_100.vtx",
          "TELE1/ZDF00.vtx", "TELE3/ARD12.vtx", "TELE8/N_24FF.vtx", "TELE8/notes.txt"}) {
      WriteHostFile(std::filesystem::path("TT") / name, "x");
    }
  }
  // A removed folder and an empty one both give an empty list; tests that care about the
  // difference ask HostExists.
  std::vector<std::string> Left(int magazine) {
    return HostFiles(std::filesystem::path("TT") / ("TELE" + std::to_string(magazine)));
  }
};

TEST_F(PageFilesDeleteTest, PatternsTakeOnlyTheStationsFiles) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* station;
    Names tele1, tele3, tele8;
  } cases[] = {
      {"ARD", {"A5.vtx", "AP.vtx", "SAT_100.vtx", "ZDF00.vtx"}, {}, {"N_24FF.vtx", "notes.txt"}},
      // The name converted as for saving.
      {"SAT.1",
       {"A5.vtx", "AP.vtx", "ARD00.vtx", "ARDA5.vtx", "ZDF00.vtx"},
       {"ARD12.vtx"},
       {"N_24FF.vtx", "notes.txt"}},
      // No station: the files saved before one was known, and the title list.
      {"",
       {"ARD00.vtx", "ARDA5.vtx", "SAT_100.vtx", "ZDF00.vtx"},
       {"ARD12.vtx"},
       {"N_24FF.vtx", "notes.txt"}},
      {"*", {}, {}, {"notes.txt"}},
  };
  for (const Case& c : cases) {
    // Puts back the files and folders the case before deleted, so that every case starts from the
    // same nine files.
    SetUp();
    PageFilesDelete(p(), c.station);
    EXPECT_EQ(Left(1), c.tele1) << "station '" << c.station << "'";
    EXPECT_EQ(Left(3), c.tele3) << "station '" << c.station << "'";
    EXPECT_EQ(Left(8), c.tele8) << "station '" << c.station << "'";
  }
}

TEST_F(PageFilesDeleteTest, ANameThatBeginsAnotherTakesOnlyItsOwnFiles) {
  for (const char* name : {"TELE1/RTL20.vtx", "TELE1/RTL2A5.vtx", "TELE1/RTL2AP.vtx",
                           "TELE1/RTLAP.vtx", "TELE2/RTL2.vtx", "TELE2/rtl2ff.vtx"}) {
    WriteHostFile(std::filesystem::path("TT") / name, "x");
  }
  PageFilesDelete(p(), "RTL2");
  // RTL20.vtx and RTLAP.vtx have nine characters, while a file of RTL2 needs ten: four for the
  // name, two for the page and four for the ending.
  EXPECT_EQ(Left(1),
            (std::vector<std::string>{"A5.vtx", "AP.vtx", "ARD00.vtx", "ARDA5.vtx", "RTL20.vtx",
                                      "RTLAP.vtx", "SAT_100.vtx", "ZDF00.vtx"}));
  // Case is ignored, so rtl2ff.vtx went; RTL2.vtx has no page digits after the name and stays.
  EXPECT_EQ(Left(2), (std::vector<std::string>{"RTL2.vtx"}));
}

TEST_F(PageFilesDeleteTest, WildcardsInANameAreLetters) {
  // Read as patterns, "A?D" and "AR*" would reach the files of ARD.
  for (const char* station : {"A?D", "AR*", "?", "??"}) {
    SetUp();
    PageFilesDelete(p(), station);
    // Six files here and one in TELE3 are all that SetUp wrote there, so nothing was deleted.
    EXPECT_EQ(Left(1).size(), 6u) << station;
    EXPECT_EQ(Left(3).size(), 1u) << station;
  }
}

TEST_F(PageFilesDeleteTest, EmptiedFoldersGoAndCollectionGoesOn) {
  for (auto& record : p().acquisition.records) {
    // Starts as the opposite of the expected result, so the check below proves that the records
    // were reset.
    record.idle = false;
    record.scanEnabled = true;
  }
  // A save cut off by a kill between writing and renaming.
  WriteHostFile("TT/TELE3/.ARD13.vtx.Ab12Cd", "half a page");
  PageFilesDelete(p(), "*");
  EXPECT_FALSE(HostExists("TT/TELE1"));
  EXPECT_FALSE(HostExists("TT/TELE3")) << "a leftover temporary does not keep the folder";
  EXPECT_TRUE(HostExists("TT/TELE8/notes.txt")) << "a folder with other files stays";
  for (const auto& record : p().acquisition.records) {
    EXPECT_TRUE(record.idle);
    EXPECT_TRUE(record.scanEnabled) << "collection goes on";
  }
}

}  // namespace
}  // namespace miralux
