#include "program/acquisition/title_list.h"

#include <gtest/gtest.h>

#include "program/files/files_test_support.h"

namespace miralux {
namespace {

TitleEntry Entry(const std::string& page, const std::string& title, char mark) {
  TitleEntry t;
  t.fill(' ');
  t[0] = 3;
  std::copy(page.begin(), page.end(), t.begin() + 1);
  std::copy(title.begin(), title.end(), t.begin() + 5);
  t[18] = static_cast<uint8_t>(mark);
  return t;
}

std::string Bytes(const std::vector<TitleEntry>& entries) {
  std::string s;
  for (const auto& t : entries) s.append(t.begin(), t.end());
  return s;
}

class TitleListTest : public testing::FilesTest {
 protected:
  void SetUp() override {
    p().settings.PageFileDirectory = "C:\\TT";
    std::filesystem::create_directories(home() / "TT");
    for (auto& t : p().acquisition.TitleEntries) t = Entry("   ", "", ' ');
  }
};

TEST_F(TitleListTest, SaveWritesTheKnownPagesInEntryOrder) {
  auto& e = p().acquisition.TitleEntries;
  e[1] = Entry("300", "Sport", '1');
  e[2] = Entry("1A0", "Hex page", '2');
  e[45] = Entry("100", "Index", '0');
  e[46] = Entry("900", "Magazine 9", '0');  // not a page
  e[47] = Entry("0FF", "Magazine 0", '0');
  e[220] = Entry("8FF", "Last", 'F');
  p().acquisition.CurrentStation = "ARD";
  TitleListSave(p());
  const std::vector<TitleEntry> expected = {e[1], e[2], e[45], e[220]};
  EXPECT_EQ(ReadHostFile("TT/TELE1/ARDAP.vtx"), Bytes(expected)) << "TELE1 made on first use";
  EXPECT_EQ(TitleListRead(p(), "ARD"), expected);
  EXPECT_EQ(TitleListRead(p(), "ARDXYZ"), std::vector<TitleEntry>{});
  // Names longer than 6 characters use their first 6.
  EXPECT_EQ(TitleListPath(p().settings, "ABCDEFGH"), "C:\\TT\\TELE1\\ABCDEFAP.vtx");
  // A dotted name gives a valid file name, the one its page files use.
  p().acquisition.CurrentStation = "SAT.1";
  TitleListSave(p());
  EXPECT_EQ(ReadHostFile("TT/TELE1/SAT_1AP.vtx"), Bytes(expected));
  EXPECT_EQ(TitleListRead(p(), "SAT.1"), expected);
}

TEST_F(TitleListTest, ReadTakesWholeRecordsUpTo220) {
  struct Case {
    size_t records;
    size_t extra_bytes;
    size_t read;
  } cases[] = {{0, 0, 0}, {0, 18, 0}, {3, 5, 3}, {220, 0, 220}, {300, 7, 220}};
  for (const auto& c : cases) {
    std::vector<TitleEntry> entries;
    for (size_t i = 0; i < c.records; ++i) {
      entries.push_back(Entry(PageText(static_cast<uint16_t>(0x100 + i)), "T", '0'));
    }
    WriteHostFile("TT/TELE1/ZDFAP.vtx", Bytes(entries) + std::string(c.extra_bytes, 'x'));
    const auto read = TitleListRead(p(), "ZDF");
    ASSERT_EQ(read.size(), c.read) << c.records;
    if (c.read > 0) {
      EXPECT_EQ(read.back(), entries[c.read - 1]);
    }
  }
}

TEST_F(TitleListTest, ReadKeepsOnlyRecordsOfPagesAndTheirText) {
  std::vector<TitleEntry> entries = {Entry("100", "Index", '0'), Entry("1G0", "Bad", '1'),
                                     Entry("099", "Low", '2'), Entry("900", "High", '3'),
                                     Entry("8FF", "Last", 'F')};
  TitleEntry damaged = Entry("200", "News", 'x');
  damaged[6] = 0x07;  // a control code in the title
  entries.push_back(damaged);
  TitleEntry no_length = Entry("300", "TV", '5');
  no_length[0] = 9;
  entries.push_back(no_length);
  // A Czech title: c with caron is a glyph of the page's national bank,
  // i with acute code page 437's own.
  const TitleEntry czech = Entry("210",
                                 "Po\x02"
                                 "as\xA1",
                                 '1');
  entries.push_back(czech);
  WriteHostFile("TT/TELE1/ZDFAP.vtx", Bytes(entries));
  const auto read = TitleListRead(p(), "ZDF");
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[3], czech) << "national letters stay in the title";
  EXPECT_EQ(TitlePage(read[0]), "100");
  EXPECT_EQ(TitlePage(read[1]), "8FF");
  EXPECT_EQ(TitlePage(read[2]), "200");
  EXPECT_EQ(read[2][6], ' ');
  EXPECT_EQ(read[2][18], ' ') << "a mark that is no hexadecimal digit";
}

TEST_F(TitleListTest, FailedSaveIsReportedOnce) {
  WriteHostFile("TT/TELE1", "a file, not a folder");
  p().acquisition.TitleEntries[1] = Entry("100", "Index", '0');
  PushEnter();
  PushEnter();
  TitleListSave(p());
  TitleListSave(p());
  EXPECT_EQ(KeysLeft(), 1);
}

class TitleMenuTest : public TitleListTest {
 protected:
  // Writes the list, then chooses with the keys given (scan code << 8 | char).
  PageNumber Choose(const std::vector<std::string>& pages, const PageNumber& start,
                    std::vector<uint16_t> keys, KeyCode& key) {
    std::vector<TitleEntry> entries;
    for (const auto& page : pages) entries.push_back(Entry(page, "Title " + page, '0'));
    WriteHostFile("TT/TELE1/ARDAP.vtx", Bytes(entries));
    for (uint16_t k : keys) machine().PushKeyWord(k);
    PageNumber page = start;
    ChooseFromTitleList(p(), 54, 3, 16, "ARD", page, key);
    return page;
  }
  static constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kDown = 0x5000;
};

TEST_F(TitleMenuTest, StartLineAndChoice) {
  struct Case {
    const char* name;
    bool sort;
    std::vector<std::string> pages;
    const char* start;
    std::vector<uint16_t> keys;
    const char* chosen;
  } cases[] = {
      {"sorted, between two titles", true, {"110", "100", "120"}, "115", {kEnter}, "110"},
      {"sorted, below the first", true, {"110", "100"}, "099", {kEnter}, "100"},
      {"sorted, then one down", true, {"120", "100", "110"}, "105", {kDown, kEnter}, "110"},
      {"unsorted, exact match", false, {"120", "100", "110"}, "100", {kEnter}, "100"},
      {"unsorted, file order", false, {"120", "100", "110"}, "100", {kDown, kEnter}, "110"},
      {"unsorted, no match starts at the top", false, {"120", "100"}, "105", {kEnter}, "120"},
      {"escape keeps the page", true, {"100"}, "234", {kEsc}, "234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p().settings.SortTitleList = c.sort;
    KeyCode key = 0;
    EXPECT_EQ(Choose(c.pages, c.start, c.keys, key), c.chosen);
    EXPECT_EQ(key, c.keys.back() == kEsc ? kKeyEsc : kKeyEnter);
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST_F(TitleMenuTest, NoListShowsAMessageAndChangesNothing) {
  PushEnter();
  PageNumber page = "123";
  KeyCode key = 77;
  ChooseFromTitleList(p(), 54, 3, 16, "NONE", page, key);
  EXPECT_EQ(page, "123");
  EXPECT_EQ(key, 77);
  EXPECT_EQ(KeysLeft(), 0) << "the message box took the key";
}

}  // namespace
}  // namespace miralux
