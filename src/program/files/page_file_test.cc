/*
 * Checks the naming, saving and loading of page files against real files in the fixture's
 * temporary folder. The fixture gives each acquisition memory and one load buffer 24 slots of its
 * own, and the tests fill slots with a byte per subpage, so that a wrong order, count or offset
 * shows up in the comparison. Waiting keys stand for the user's answers, and those left over tell
 * how many error boxes appeared.
 */
#include "program/files/page_file.h"

#include <gtest/gtest.h>

#include "program/files/files_test_support.h"

namespace miralux {
namespace {

// Paths depend on the settings, station and page alone, so no Program is needed here.
TEST(PageFileNameTest, NamesAndPaths) {
  struct Case {
    const char* directory;
    const char* station;
    const char* page;
    const char* path;
  } cases[] = {
      {"C:\\TT", "ARD", "1A5", "C:\\TT\\TELE1\\ARDA5.vtx"},
      {"C:\\TT", "", "1A5", "C:\\TT\\TELE1\\A5.vtx"},
      {"C:\\TT", "SAT.1", "100", "C:\\TT\\TELE1\\SAT_100.vtx"},
      {"C:\\TT", "N 24", "8FF", "C:\\TT\\TELE8\\N_24FF.vtx"},
      {"C:\\TT", "A.B C", "300", "C:\\TT\\TELE3\\A_B_C00.vtx"},
      {"C:\\", "ARD", "100", "C:\\TELE1\\ARD00.vtx"},  // no doubled separator
  };
  for (const auto& c : cases) {
    Settings s;
    s.PageFileDirectory = c.directory;
    EXPECT_EQ(PageFilePath(s, c.page, c.station), c.path) << c.station << " " << c.page;
  }
}

class PageFileTest : public testing::FilesTest {
 protected:
  void SetUp() override {
    p().settings.PageFileDirectory = "C:\\";
    p().acquisition.SubpageCapacity = 24;
    // A PageStore points into its vector: FillStore changes the slots later and the save sees it.
    // The vectors must therefore have their final size before the stores are made.
    for (int k = 0; k < kAcquisitionMemories; ++k) {
      slots_[k].resize(24);
      p().acquisition.MemoryStore[k] = PageStore(slots_[k].data(), 24);
    }
    buffer_slots_.resize(24);
    buffer_ = PageStore(buffer_slots_.data(), 24);
  }
  // Slot i of store k holds the byte `tag` + i throughout.
  void FillStore(int k, int n, uint8_t tag) {
    for (int i = 0; i < n; ++i) slots_[k][i].fill(static_cast<uint8_t>(tag + i));
  }
  // The file contents expected after FillStore with the same count and tag.
  static std::string Records(int n, uint8_t tag) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += std::string(kPageImageSize, static_cast<char>(tag + i));
    return bytes;
  }

  std::array<std::vector<PageImage>, kAcquisitionMemories> slots_;
  std::vector<PageImage> buffer_slots_;
  PageStore buffer_;
};

TEST_F(PageFileTest, SaveWritesTheSubpagesAndLoadReadsThemBack) {
  p().acquisition.CurrentStation = "SAT.1";
  FillStore(2, 3, 'a');
  PageFileSave(p(), 2, "100", 3);
  // SAT.1 becomes SAT_1 and page 100 adds only its last two digits, 00.
  EXPECT_EQ(ReadHostFile("TELE1/SAT_100.vtx"), Records(3, 'a'));

  uint16_t count = 0;
  PageFileLoad(p(), "100", "SAT.1", buffer_, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer_[0], slots_[2][0]);
  EXPECT_EQ(buffer_[2], slots_[2][2]);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(PageFileTest, SaveCreatesTheMagazineFolderAndReplacesOlderFiles) {
  FillStore(0, 5, 'a');
  // TELE8 does not exist yet, so this save goes through MakeDirectory and the second write.
  PageFileSave(p(), 0, "8FF", 5);
  EXPECT_EQ(ReadHostFile("TELE8/FF.vtx"), Records(5, 'a'));
  // Fewer records than before: a file overwritten in place would keep three of the old ones at its
  // end.
  FillStore(0, 2, 'x');
  PageFileSave(p(), 0, "8FF", 2);
  EXPECT_EQ(ReadHostFile("TELE8/FF.vtx"), Records(2, 'x')) << "old records must not remain";
  EXPECT_EQ(HostFiles("TELE8"), std::vector<std::string>{"FF.vtx"}) << "no temporary left";
}

TEST_F(PageFileTest, LoadCountsWholeRecordsUpToTheCapacity) {
  struct Case {
    size_t bytes;
    uint16_t capacity;
    uint16_t count;
  } cases[] = {
      {2525, 24, 2},                      // half a record at the end is ignored
      {1009, 24, 0},                      // not even one record
      {kPageImageSize * 30, 24, 24},      // more than the store holds
      {kPageImageSize * 30 + 7, 12, 12},  // a smaller capacity from this run's memory
      {kPageImageSize, 24, 1},
  };
  for (const auto& c : cases) {
    // One record more than the whole ones, then cut to length: 2525 bytes start as three records
    // and end as two and a half.
    std::string bytes = Records(static_cast<int>(c.bytes / kPageImageSize) + 1, 'A');
    bytes.resize(c.bytes);
    WriteHostFile("TELE2/ARD34.vtx", bytes);
    p().acquisition.SubpageCapacity = c.capacity;
    // A wrong start value, so that an expected 0 proves the load has set it.
    uint16_t count = 99;
    PageFileLoad(p(), "234", "ARD", buffer_, count);
    EXPECT_EQ(count, c.count) << c.bytes;
    if (count > 0) {
      // First and last byte of the last record counted: for 24 records both are 'A' + 23, which is
      // 'X'.
      EXPECT_EQ(buffer_[count - 1][0], 'A' + count - 1);
      EXPECT_EQ(buffer_[count - 1][kPageImageSize - 1], 'A' + count - 1);
    }
  }
}

TEST_F(PageFileTest, LoadNeverWritesPastTheBuffer) {
  WriteHostFile("TELE2/ARD34.vtx", Records(10, 'A'));
  std::vector<PageImage> small(4);
  small.push_back({});  // guard slot beyond the store's size
  PageStore store(small.data(), 4);
  uint16_t count = 0;
  PageFileLoad(p(), "234", "ARD", store, count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(small[4], PageImage{});
}

TEST_F(PageFileTest, MissingFileLeavesTheBufferAlone) {
  buffer_[0].fill('z');
  uint16_t count = 7;
  PageFileLoad(p(), "123", "ZDF", buffer_, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(buffer_[0][0], 'z');
}

TEST_F(PageFileTest, FailedSaveIsReportedOnceAndAcquisitionGoesOn) {
  // TELE1 is a file, so neither the page file nor the folder can be made.
  WriteHostFile("TELE1", "not a folder");
  FillStore(1, 1, 'a');
  // Two keys for one expected box: an unwanted second box would take the other key and fail the
  // count below instead of waiting for ever.
  PushEnter();
  PushEnter();
  PageFileSave(p(), 1, "100", 1);
  // This save fails like the first, but ReportSaveError returns early because the flag is already
  // set.
  PageFileSave(p(), 1, "101", 1);
  EXPECT_EQ(KeysLeft(), 1) << "one error box for both failures";
  EXPECT_TRUE(p().files.SaveErrorReported);
  EXPECT_EQ(slots_[1][0][0], 'a') << "the page stays in memory";
  // Other magazines still save.
  PageFileSave(p(), 1, "200", 1);
  // The flag silences only the box; later saves are still tried.
  EXPECT_EQ(ReadHostFile("TELE2/00.vtx"), Records(1, 'a'));
}

TEST_F(PageFileTest, PagesThatAreNoPageNumbersAreNotSaved) {
  FillStore(0, 1, 'a');
  // The magazine is wrong in "***", "0FF" and "9AA", the length in "1F" and "", and a digit in
  // "1G0". The check comes before any folder is made, so the drive stays empty.
  for (const char* page : {"***", "1F", "", "0FF", "9AA", "1G0"}) PageFileSave(p(), 0, page, 1);
  EXPECT_TRUE(std::filesystem::is_empty(home())) << "nothing written";
  EXPECT_EQ(KeysLeft(), 0);
}

}  // namespace
}  // namespace miralux
