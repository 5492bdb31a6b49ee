// Every text number the program uses must exist in both language sets, and
// the two sets must define the same entries. The numbers are found by
// reading the program's sources for calls with literal numbers; numbers the
// code computes at run time are listed in kComputedNumbers below.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program/ui/texts.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

enum Table { kErrors, kMessages, kMenus, kWindows };
const char* const kFileNames[] = {"ERRTEXTE.MLX", "MELDETXT.MLX", "VTMENUE.MLX", "Maintext.win"};
const int kSettable[] = {25, 25, 350, 20};  // entries 0 .. n - 1 can be set

struct Use {
  Table table;
  int number;
  std::string where;
  bool operator<(const Use& o) const {
    return std::tie(table, number, where) < std::tie(o.table, o.number, o.where);
  }
};

// Numbers reached only through arithmetic in the code (module: table and
// numbers). Add a line when code computes a text number.
struct Computed {
  const char* module;
  Table table;
  std::vector<int> numbers;
};
const Computed kComputedNumbers[] = {
    // The message and error boxes' titles.
    {"ui", kErrors, {0}},
    {"ui", kMessages, {0}},
    // Page display: the state texts 15 + PageStatus and the windows' texts.
    {"display", kMessages, {15, 16, 17, 18, 19, 20}},
    {"display",
     kMenus,
     {1, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 308, 310, 311, 312, 313, 314, 315}},
    // The pages menu's information window: page file found or not.
    {"menus", kMessages, {15, 16}},
    // Titles handed to the port address and mask inputs of the setup.
    {"setup", kMenus, {235, 236, 238, 239, 241, 242, 343}},
    // Register dialog: the sub-dialogs' titles and lines from a table, the
    // on/off words and footers chosen at run time, messages 15 + read status.
    {"hardware", kMenus, {93,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105,
                          106, 107, 108, 109, 110, 111, 112, 113, 119, 120, 121, 122,
                          123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
                          135, 136, 137, 138, 141, 201, 205, 348, 349}},
    {"hardware", kMessages, {17, 18}},
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arguments of the call whose "(" is at `open`, split at top-level
// commas and trimmed.
std::vector<std::string> CallArguments(const std::string& text, size_t open) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  args.push_back(current);
  for (std::string& a : args) {
    a.erase(0, a.find_first_not_of(" \n\t"));
    a.erase(a.find_last_not_of(" \n\t") + 1);
  }
  return args;
}

// Positions of "name(" (or "name[") where name stands as a whole word; the
// result is the position of the bracket.
std::vector<size_t> Occurrences(const std::string& text, const std::string& name, char bracket) {
  std::vector<size_t> found;
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) {
      continue;
    }
    size_t next = at + name.size();
    while (next < text.size() && text[next] == ' ') ++next;
    if (next < text.size() && text[next] == bracket) found.push_back(next);
  }
  return found;
}

bool IsNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::set<Use> UsesInSources() {
  struct Call {
    const char* name;
    Table table;
    int argument;  // index of the number; -1 = the last argument
  };
  const Call calls[] = {
      {"ShowError", kErrors, -1},    {"ShowMessage", kMessages, -1}, {"ErrorText", kErrors, 1},
      {"MessageText", kMessages, 1}, {"MenuText", kMenus, 1},        {"WindowText", kWindows, 1},
  };
  const std::pair<const char*, Table> arrays[] = {{"ErrorTexts", kErrors},
                                                  {"MessageTexts", kMessages},
                                                  {"MenuTexts", kMenus},
                                                  {"WindowTexts", kWindows}};
  std::set<Use> uses;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(MIRALUX_SOURCE_DIR) / "src" / "program")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".cc" || name.ends_with("_test.cc")) continue;
    const std::string text = ReadFile(entry.path());
    for (const Call& call : calls) {
      for (size_t open : Occurrences(text, call.name, '(')) {
        const std::vector<std::string> args = CallArguments(text, open);
        const int index = call.argument < 0 ? static_cast<int>(args.size()) - 1 : call.argument;
        if (index < static_cast<int>(args.size()) && IsNumber(args[index])) {
          uses.insert({call.table, std::stoi(args[index]), name});
        }
      }
    }
    for (const auto& [array, table] : arrays) {
      for (size_t open : Occurrences(text, array, '[')) {
        const std::vector<std::string> index = CallArguments(text, open);
        if (index.size() == 1 && IsNumber(index[0]))
          uses.insert({table, std::stoi(index[0]), name});
      }
    }
    // DefineMenuFromTable(p, width, count, first): title, footer, lines.
    for (size_t open : Occurrences(text, "DefineMenuFromTable", '(')) {
      const std::vector<std::string> args = CallArguments(text, open);
      if (args.size() == 4 && IsNumber(args[2]) && IsNumber(args[3])) {
        const int count = std::stoi(args[2]), first = std::stoi(args[3]);
        for (int n = first; n <= first + 1 + count; ++n) uses.insert({kMenus, n, name});
      }
    }
  }
  for (const Computed& c : kComputedNumbers) {
    for (int n : c.numbers) uses.insert({c.table, n, c.module});
  }
  return uses;
}

// Entries a resource file sets, read as the program reads it.
std::map<int, std::string> Entries(const std::string& language, Table table) {
  const fs::path path = fs::path(MIRALUX_SOURCE_DIR) / "data" / language / kFileNames[table];
  std::map<int, std::string> entries;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const NumberedLine entry = ReadNumberedLine(line);
    if (entry.number >= 0 && entry.number < kSettable[table]) entries[entry.number] = entry.text;
  }
  return entries;
}

TEST(TextNumbersTest, EveryNumberTheCodeUsesExistsInBothLanguages) {
  const std::set<Use> uses = UsesInSources();
  // The scan must find the toolkit's own uses, or it is not reading anything.
  ASSERT_TRUE(uses.count({kWindows, 13, "help.cc"})) << "source scan found nothing";
  for (const char* language : {"de", "en"}) {
    std::map<int, std::string> entries[4];
    for (int t = 0; t < 4; ++t) entries[t] = Entries(language, static_cast<Table>(t));
    for (const Use& use : uses) {
      EXPECT_TRUE(entries[use.table].count(use.number))
          << language << "/" << kFileNames[use.table] << " lacks entry " << use.number
          << " (used in " << use.where << ")";
      EXPECT_LT(use.number, kSettable[use.table]) << use.where << " uses a number no file can set";
    }
  }
}

TEST(TextNumbersTest, BothLanguagesDefineTheSameEntries) {
  for (int t = 0; t < 4; ++t) {
    std::set<int> de, en;
    for (const auto& [n, text] : Entries("de", static_cast<Table>(t))) de.insert(n);
    for (const auto& [n, text] : Entries("en", static_cast<Table>(t))) en.insert(n);
    EXPECT_EQ(de, en) << kFileNames[t];
    EXPECT_FALSE(de.empty()) << kFileNames[t];
  }
}

TEST(TextNumbersTest, FilesAreCodePage437WithCrLfLines) {
  for (const char* language : {"de", "en"}) {
    for (const char* file : kFileNames) {
      const std::string bytes = ReadFile(fs::path(MIRALUX_SOURCE_DIR) / "data" / language / file);
      SCOPED_TRACE(std::string(language) + "/" + file);
      ASSERT_FALSE(bytes.empty());
      for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
          ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        // UTF-8 umlauts (0xC3 0x80..0xBF) would show as two wrong glyphs.
        if (c == 0xC3 && i + 1 < bytes.size()) {
          const auto next = static_cast<unsigned char>(bytes[i + 1]);
          ASSERT_FALSE(next >= 0x80 && next <= 0xBF) << "UTF-8 sequence at byte " << i;
        }
      }
      EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    }
  }
}

TEST(TextNumbersTest, AnswerWordsStartWithDistinctLetters) {
  for (const char* language : {"de", "en"}) {
    const std::map<int, std::string> windows = Entries(language, kWindows);
    ASSERT_TRUE(windows.count(6) && windows.count(7)) << language;
    ASSERT_FALSE(windows.at(6).empty());
    ASSERT_FALSE(windows.at(7).empty());
    EXPECT_NE(std::toupper(windows.at(6)[0]), std::toupper(windows.at(7)[0])) << language;
  }
}

}  // namespace
}  // namespace miralux
