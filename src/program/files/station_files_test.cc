// "Sender.tab" and the station page lists on the emulated PC's drive.
#include <gtest/gtest.h>

#include "program/files/files_test_support.h"
#include "program/files/station_table.h"

namespace miralux {
namespace {

using StationFilesTest = testing::FilesTest;

// One load both writes the default file and fills the table from the same lines. Record 2 is empty
// because the lines run out after the sixth.
TEST_F(StationFilesTest, MissingTableIsReplacedByTheDefault) {
  StationTableLoad(p());
  EXPECT_EQ(ReadHostFile("Sender.tab"), "ARD\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n");
  EXPECT_EQ(p().files.StationTable[1].name, "ARD");
  EXPECT_EQ(p().files.StationTable[2].name, "");
}

// Stations in records 2 and 5 come back as 1 and 2, since the file keeps no gaps. The lines of
// untouched fields show the defaults of a new record: J, N, N, N, 40.
TEST_F(StationFilesTest, SavedTableReadsBack) {
  auto& t = p().files.StationTable;
  t[2].name = "ZDF";
  t[2].UseStationList = true;
  t[5].name = "3SAT";
  t[5].HeaderScanSeconds = 20;
  StationTableSave(p());
  EXPECT_EQ(ReadHostFile("Sender.tab"),
            "ZDF\r\nJ\r\nJ\r\nN\r\nN\r\n40\r\n3SAT\r\nJ\r\nN\r\nN\r\nN\r\n20\r\n\r\n");
  // t refers to the program's own table, so clearing it proves that the values below come from the
  // file.
  t = {};
  StationTableLoad(p());
  EXPECT_EQ(t[1].name, "ZDF");
  EXPECT_TRUE(t[1].UseStationList);
  EXPECT_EQ(t[2].name, "3SAT");
  EXPECT_EQ(t[2].HeaderScanSeconds, 20);
  EXPECT_EQ(t[3].name, "");
}

// Each damaged file must still give the expected names followed by an empty record. In the binary
// case the first name sorts below "000" and takes one line, so the line after it is already the
// next name. In the long-line case the surplus characters must not spill into a second record.
TEST_F(StationFilesTest, DamagedTablesLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;  // records 1.. up to the first empty one
  } cases[] = {
      {"binary junk", std::string("\x01\x02\xFF\r\n\x80\x81", 7), {"\x01\x02\xFF", "\x80\x81"}},
      {"lone line feeds", "ARD\nJ\nN\nN\nN\n40\nZDF\n", {"ARD", "ZDF"}},
      {"missing flag lines", "ARD\r\nJ\r\n", {"ARD"}},
      {"a long line",
       std::string(700, 'X') + "\r\nJ\r\nJ\r\nJ\r\nJ\r\n1\r\nB\r\n",
       {"XXXXXX", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("Sender.tab", c.bytes);
    StationTableLoad(p());
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(p().files.StationTable[i + 1].name, c.names[i]) << i + 1;
    }
    EXPECT_EQ(p().files.StationTable[c.names.size() + 1].name, "");
  }
}

TEST_F(StationFilesTest, ListLoad) {
  WriteHostFile("ARD.stb", "100\r\n1A0\r\n8FF\r\n200\r\n");
  PageTable list;
  // A stale value in every entry shows that the load clears the list before it marks pages. Page
  // 200 stays 0 because 8FF ends the list ahead of it.
  list.fill(7);
  bool loaded = false;
  StationListLoad(p(), "ARD", true, loaded, list);
  EXPECT_TRUE(loaded);
  PageTable expected{};
  expected[PageTableIndex(0x100)] = 1;
  expected[PageTableIndex(0x1A0)] = 1;
  EXPECT_EQ(list, expected);
  EXPECT_EQ(KeysLeft(), 0) << "no box";

  // With the list switched off, the existing ARD.stb is not used and loaded goes back to false.
  PageTable all;
  all.fill(1);
  StationListLoad(p(), "ARD", false, loaded, list);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(list, all) << "no list wanted: every page";
}

TEST_F(StationFilesTest, ListThatCannotBeReadAllowsAllPagesAfterAMessage) {
  PageTable all;
  all.fill(1);
  struct Case {
    const char* name;
    bool covered_before;
  } cases[] = {
      {"ZDF", false},   // no list file
      {"SAT.1", true},  // SAT.1.stb is not a valid file name
      {"000", false},   // not a station name: a notice, then a message
      {"", false},
  };
  // Even when the host has such a file, the name has two dots and is refused.
  WriteHostFile("SAT.1.stb", "100\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One Enter is queued for each case. If none is left afterwards, a box waited for it; for
    // "000" and the empty name the notice must not need a key of its own.
    PushEnter();
    PageTable list{};
    // loaded starts as true and the list as all zeros, so both results must be set by the failing
    // call.
    bool loaded = true;
    // Running with the flag both set and clear shows that the old value is put back, not just a
    // fixed one.
    p().display.PageCovered = c.covered_before;
    StationListLoad(p(), c.name, true, loaded, list);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(list, all);
    EXPECT_EQ(KeysLeft(), 0) << "one message box took the key";
    EXPECT_EQ(p().display.PageCovered, c.covered_before) << "restored";
  }
}

TEST_F(StationFilesTest, ListSaveAndRead) {
  StationListSave(p(), "ARD", {"200", "   ", "100", "200"});
  EXPECT_EQ(ReadHostFile("ARD.stb"), "100\r\n200\r\n\r\n");
  // The old entry must disappear, because reading replaces the vector and does not append to it.
  // The closing empty line of the file does not come back as an entry.
  std::vector<std::string> entries = {"x"};
  StationListRead(p(), "ARD", entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"100", "200"}));

  StationListRead(p(), "NONE", entries);
  EXPECT_TRUE(entries.empty());

  StationListSave(p(), "SAT.1", {"100"});
  EXPECT_EQ(KeysLeft(), 0) << "failure is silent";
  EXPECT_EQ(HostFiles(""), (std::vector<std::string>{"ARD.stb"})) << "SAT.1.stb is refused";
}

}  // namespace
}  // namespace miralux
