/*
 * Turns the station table and the station page lists into text lines and back, and moves those
 * lines to and from disk. The conversions work on vectors of lines alone, so they can be tested
 * without a Program; the functions taking a Program add the file access around them. For the
 * table, reading and writing must agree on the name test and on the order of the six lines per
 * station, so a change to one needs the same change to the other. Of these functions, only
 * StationListLoad opens boxes itself.
 */
#include "program/files/station_table.h"

#include <algorithm>

#include "program/driver/page_number.h"
#include "program/files/text_lines.h"
#include "program/program.h"
#include "program/setup/setup_file.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

constexpr size_t kNameLength = 6;
// 8FF lies outside the range on purpose of the loop in MarkListedPages: a line holding it ends the
// list.
constexpr uint16_t kLastListPage = 0x8FE;
constexpr char kStationTableFile[] = "Sender.tab";

// Names that sort at or below "000" (empty, digits only up to 000, a leading
// blank or punctuation) are not station names.
bool IsStationName(const std::string& name) { return name > "000"; }

std::string Flag(bool b) { return b ? "J" : "N"; }

}  // namespace

// The order is the one ParseStationTable reads: name, four flags, seconds.
std::vector<std::string> DefaultStationTableLines() { return {"ARD", "J", "N", "N", "N", "40"}; }

void ParseStationTable(const std::vector<std::string>& lines, StationTableRecords& table) {
  size_t next = 0;
  // Past the last line this gives empty strings, so a file cut short reads its missing flags as
  // false instead of keeping the defaults.
  auto line = [&]() { return next < lines.size() ? lines[next++] : std::string(); };
  for (auto& record : table) record = StationRecord{};
  for (int i = 1; i <= kStationCount; ++i) {
    StationRecord& r = table[i];
    r.name = line().substr(0, kNameLength);
    // An empty name ends the table, and the records after it keep the defaults set above.
    if (r.name.empty()) break;
    // Such a name stays in its record but uses up one line only. The next line is then taken as
    // the name of the next record, not as a flag.
    if (!IsStationName(r.name)) continue;
    r.ListThenAll = line() == "J";
    r.UseStationList = line() == "J";
    r.HexPages = line() == "J";
    r.RunHeaderScan = line() == "J";
    r.HeaderScanSeconds = static_cast<uint16_t>(SetupNumber(line()));
    // The limit is applied to the 16-bit value, so the record holds 0 to 120 whatever the line
    // said.
    r.HeaderScanSeconds = std::min(r.HeaderScanSeconds, kMaxHeaderScanSeconds);
  }
}

std::vector<std::string> StationTableLines(const StationTableRecords& table) {
  std::vector<std::string> lines;
  for (int i = 1; i <= kStationCount; ++i) {
    const StationRecord& r = table[i];
    // A record whose name would not read back as a station is left out: its
    // flag lines would come back as station names.
    if (!IsStationName(r.name)) continue;
    lines.push_back(r.name.substr(0, kNameLength));
    lines.push_back(Flag(r.ListThenAll));
    lines.push_back(Flag(r.UseStationList));
    lines.push_back(Flag(r.HexPages));
    lines.push_back(Flag(r.RunHeaderScan));
    lines.push_back(std::to_string(r.HeaderScanSeconds));
  }
  // The empty line is what stops ParseStationTable at the next name. A table without stations
  // gives this line alone.
  lines.emplace_back();
  return lines;
}

// Flags are only set here, so the caller has to clear the list first. The lines need no order: 8FE
// followed by 101 marks both.
void MarkListedPages(const std::vector<std::string>& lines, PageTable& list) {
  for (const std::string& line : lines) {
    const uint16_t n = PageValue(line.substr(0, 3));
    if (n < kFirstPageValue || n > kLastListPage) break;
    list[PageTableIndex(n)] = 1;
  }
}

// Entries are cut but not checked as page numbers: "2000" becomes "200", and three blanks are
// kept.
std::vector<std::string> StationListEntries(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  for (const std::string& line : lines) {
    if (line.empty() || entries.size() == kStationListEntries) break;
    entries.push_back(line.substr(0, 3));
  }
  return entries;
}

std::vector<std::string> StationListLines(std::vector<std::string> entries) {
  // The limit counts entries as given, before sorting and removing duplicates. Of 300 entries the
  // last 44 are dropped, even if the first 256 are all equal.
  if (entries.size() > kStationListEntries) entries.resize(kStationListEntries);
  // Cutting comes before sorting so that "1001" and "1002" both become "100" and are then seen as
  // duplicates.
  for (auto& e : entries) e = e.substr(0, 3);
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> lines;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] > "000" && (i == 0 || entries[i] != entries[i - 1])) {
      lines.push_back(entries[i]);
    }
  }
  lines.emplace_back();
  return lines;
}

void StationTableLoad(Program& p) {
  pc::Dos& dos = p.machine.dos();
  std::vector<std::string> lines;
  if (ReadTextLines(dos, kStationTableFile, lines) != pc::kDosOk) {
    // First run: the default table, on disk when the folder allows it.
    lines = DefaultStationTableLines();
    // The result is ignored because the default lines are already in memory and are parsed either
    // way.
    WriteTextLines(dos, kStationTableFile, lines);
  }
  ParseStationTable(lines, p.files.StationTable);
}

bool StationTableSave(Program& p) {
  return WriteTextLines(p.machine.dos(), kStationTableFile,
                        StationTableLines(p.files.StationTable)) == pc::kDosOk;
}

void StationListLoad(Program& p, const std::string& name, bool enabled, bool& loaded,
                     PageTable& list) {
  list.fill(0);
  loaded = false;
  bool& covered = p.display.PageCovered;
  // covered is a reference to the display's flag and was_covered a copy of its value. Each path
  // must reach the last line, which restores it, so an early return would leave the flag changed.
  const bool was_covered = covered;
  // The boxes below would lie over the page in 40-column mode.
  covered = covered || p.machine.VideoMode() == 1;
  if (!enabled) {
    list.fill(1);
  } else if (IsStationName(name)) {
    std::vector<std::string> lines;
    if (ReadTextLines(p.machine.dos(), name + ".stb", lines) != pc::kDosOk) {
      ShowMessage(p, 46, 12, 10);
      list.fill(1);
    } else {
      MarkListedPages(lines, list);
      loaded = true;
    }
  } else {
    list.fill(1);
    // The notice with the name stays open behind the message and is closed once ShowMessage
    // returns.
    WindowHandle box = OpenNoticeBox(p, 52, 4, MenuText(p, 300), name);
    ShowMessage(p, 46, 12, 9);
    CloseWindow(p, box);
  }
  covered = was_covered;
}

void StationListRead(Program& p, const std::string& name, std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  // The result is not checked: lines starts empty, so a missing file leaves nothing to edit.
  ReadTextLines(p.machine.dos(), name + ".stb", lines);
  entries = StationListEntries(lines);
}

// Sorting and removal of duplicates happen on the way to disk, so a later StationListRead need not
// return the order in which the entries were edited.
void StationListSave(Program& p, const std::string& name, const std::vector<std::string>& entries) {
  WriteTextLines(p.machine.dos(), name + ".stb", StationListLines(entries));
}

}  // namespace miralux
