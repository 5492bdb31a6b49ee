/*
 * Checks the conversions between text lines and station records or page lists, without a Program
 * or any file. The table tests feed lines to ParseStationTable through one helper and compare
 * records, and one of them goes through StationTableLines and back. The list tests cover marking
 * pages, reading entries for editing and producing the lines to save. Together they fix where
 * reading stops, how fields are cut or limited, and what is left out on writing.
 */
#include "program/files/station_table.h"

#include <gtest/gtest.h>

namespace miralux {
namespace {

// Parses into a table that already holds a name, so a record the parser failed to reset would show
// up in the callers' checks.
StationTableRecords Parse(const std::vector<std::string>& lines) {
  StationTableRecords table;
  table[5].name = "OLD";  // every record is rewritten
  ParseStationTable(lines, table);
  return table;
}

// The values of a record for which no flag lines were read. They differ from those of a record
// whose flag lines are missing, which gets false and 0.
void ExpectDefaults(const StationRecord& r) {
  EXPECT_TRUE(r.ListThenAll);
  EXPECT_FALSE(r.UseStationList);
  EXPECT_FALSE(r.HexPages);
  EXPECT_FALSE(r.RunHeaderScan);
  EXPECT_EQ(r.HeaderScanSeconds, 40);
}

// The seconds may have leading blanks, as "  90" shows. The closing empty line ends the table, so
// the records from 3 on are at their defaults.
TEST(StationTableTest, ReadsSixLinesPerStation) {
  const auto t = Parse({"ARD", "J", "N", "N", "N", "40", "3SAT", "N", "J", "J", "J", "  90", ""});
  EXPECT_EQ(t[1].name, "ARD");
  ExpectDefaults(t[1]);
  EXPECT_EQ(t[2].name, "3SAT");
  EXPECT_FALSE(t[2].ListThenAll);
  EXPECT_TRUE(t[2].UseStationList);
  EXPECT_TRUE(t[2].HexPages);
  EXPECT_TRUE(t[2].RunHeaderScan);
  EXPECT_EQ(t[2].HeaderScanSeconds, 90);
  for (int i = 3; i <= kStationCount; ++i) {
    EXPECT_EQ(t[i].name, "") << i;
    ExpectDefaults(t[i]);
  }
}

TEST(StationTableTest, DefaultFileReadsAsOneStation) {
  const auto t = Parse(DefaultStationTableLines());
  EXPECT_EQ(t[1].name, "ARD");
  ExpectDefaults(t[1]);
  EXPECT_EQ(t[2].name, "");
}

// "000" fills record 2 with a single line, and ZDF therefore starts record 3. Were six lines taken
// for it, ZDF would be lost as a flag.
TEST(StationTableTest, NamesAtOrBelow000AreOneLineRecords) {
  const auto t = Parse({"ARD", "J", "N", "N", "N", "40", "000", "ZDF", "N", "N", "N", "N", "20"});
  EXPECT_EQ(t[2].name, "000");
  ExpectDefaults(t[2]);
  EXPECT_EQ(t[3].name, "ZDF");
  EXPECT_FALSE(t[3].ListThenAll);
  EXPECT_EQ(t[3].HeaderScanSeconds, 20);

  // A leading blank sorts below "0", so " RTL" is treated in the same way and the proper RTL
  // follows in record 2.
  const auto blank = Parse({" RTL", "RTL", "J", "J", "N", "N", "40"});
  EXPECT_EQ(blank[1].name, " RTL");
  ExpectDefaults(blank[1]);
  EXPECT_EQ(blank[2].name, "RTL");
  EXPECT_TRUE(blank[2].UseStationList);
}

// Only an exact "J" counts as yes. The name is cut to six characters, blank included, and the rest
// of the line is dropped, so the flags stay in step.
TEST(StationTableTest, FieldEdgeCases) {
  const auto t =
      Parse({"CNN International", "j", "J ", "J", "N", "abc", "X", "N", "N", "N", "N", "99999"});
  EXPECT_EQ(t[1].name, "CNN In");
  EXPECT_FALSE(t[1].ListThenAll) << "lower-case j";
  EXPECT_FALSE(t[1].UseStationList) << "J and a blank";
  EXPECT_TRUE(t[1].HexPages);
  EXPECT_EQ(t[1].HeaderScanSeconds, 0) << "not a number";
  EXPECT_EQ(t[2].name, "X");
  EXPECT_EQ(t[2].HeaderScanSeconds, kMaxHeaderScanSeconds) << "an endless scan is refused";
}

// The name and the first flag are present and the other four lines are not. The seconds become 0,
// not 40, because an absent line is read as an empty one.
TEST(StationTableTest, MissingLinesEndTheTable) {
  const auto t = Parse({"ARD", "J"});
  EXPECT_EQ(t[1].name, "ARD");
  EXPECT_TRUE(t[1].ListThenAll);
  EXPECT_FALSE(t[1].UseStationList);
  EXPECT_EQ(t[1].HeaderScanSeconds, 0);
  EXPECT_EQ(t[2].name, "");

  const auto empty = Parse({});
  for (int i = 1; i <= kStationCount; ++i) EXPECT_EQ(empty[i].name, "");
}

TEST(StationTableTest, OnlyThirtyStationsAreRead) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 35; ++i) {
    for (const char* l : {"S", "J", "N", "N", "N", "40"}) lines.push_back(l);
    // The six lines were just added, so the name is the sixth from the end; "S" is replaced by S1
    // to S35.
    lines[lines.size() - 6] = "S" + std::to_string(i);
  }
  const auto t = Parse(lines);
  EXPECT_EQ(t[1].name, "S1");
  // Records run from 1 to 30 and index 0 is unused. The lines of S31 to S35 are left unread, and
  // without that bound they would be stored past the array.
  EXPECT_EQ(t[30].name, "S30");
}

// SAT.1 moves from record 3 to record 2, as only used records are written. Record positions are
// therefore not kept across saving and loading.
TEST(StationTableTest, SaveCompactsAndReadsBack) {
  StationTableRecords t;
  t[1].name = "ARD";
  t[3].name = "SAT.1";
  t[3].HexPages = true;
  t[3].HeaderScanSeconds = 120;
  t[4].name = "000";  // would not read back as a station
  const std::vector<std::string> expected = {"ARD", "J", "N", "N", "N",   "40", "SAT.1",
                                             "J",   "N", "J", "N", "120", ""};
  EXPECT_EQ(StationTableLines(t), expected);
  const auto r = Parse(StationTableLines(t));
  EXPECT_EQ(r[2].name, "SAT.1");
  EXPECT_TRUE(r[2].HexPages);
  EXPECT_EQ(r[3].name, "");
}

// Each case lists the pages that must be marked and compares the whole table, so a page marked by
// mistake fails too. Lines after the first bad one do not count: in the first case 200 follows 8FF
// and stays unmarked.
TEST(StationListTest, MarksPagesUpToTheFirstLineOutsideTheRange) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<uint16_t> marked;
  } cases[] = {
      {"stops at 8FF", {"100", "1A0", "8FF", "200"}, {0x100, 0x1A0}},
      {"stops at the empty line", {"100", "", "200"}, {0x100}},
      {"8FE is the last page", {"8FE", "101"}, {0x8FE, 0x101}},
      {"junk before digits", {"150", "abc", "160"}, {0x150}},
      {"leading blank", {" 150", "160"}, {}},
      {"long line uses its first 3 characters", {"123 news", "124"}, {0x123, 0x124}},
      {"magazine 0", {"099"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageTable list{};
    MarkListedPages(c.lines, list);
    PageTable expected{};
    for (uint16_t n : c.marked) expected[PageTableIndex(n)] = 1;
    EXPECT_EQ(list, expected);
  }
}

// "2000" is cut to "200", and 300 is not reached because of the empty line before it. The 300
// equal entries shrink to 256 and no further, since duplicates are removed only on saving.
TEST(StationListTest, EntriesForEditing) {
  EXPECT_EQ(StationListEntries({"100", "2000", "", "300"}),
            (std::vector<std::string>{"100", "200"}));
  std::vector<std::string> many(300, "123");
  EXPECT_EQ(StationListEntries(many).size(), size_t{kStationListEntries});
}

TEST(StationListTest, SaveSortsAndDropsBlanksAndDuplicates) {
  EXPECT_EQ(StationListLines({"200", "   ", "100", "200"}),
            (std::vector<std::string>{"100", "200", ""}));
  // The empty entry and "000" do not sort above "000" and are dropped. 8FF is kept in the file,
  // although MarkListedPages stops at it; sorted last here, it hides no other page.
  EXPECT_EQ(StationListLines({"", "000", "1A0", "8FF", "150"}),
            (std::vector<std::string>{"150", "1A0", "8FF", ""}));
  EXPECT_EQ(StationListLines({}), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace miralux
