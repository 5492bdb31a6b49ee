// The station table "Sender.tab" and the station page lists (station name +
// ".stb"), both text files in the current directory.
#pragma once

#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/files/files_state.h"

namespace miralux {

struct Program;

using StationTableRecords = std::array<StationRecord, kStationCount + 1>;

// Largest header scan the station menu offers; longer ones from a damaged
// table would block the program for hours.
constexpr uint16_t kMaxHeaderScanSeconds = 120;
// Entries of a station page list while it is edited.
constexpr int kStationListEntries = 256;

// The lines of the table written when "Sender.tab" is missing.
std::vector<std::string> DefaultStationTableLines();
// Fills all 30 records from the lines of a station table file.
void ParseStationTable(const std::vector<std::string>& lines, StationTableRecords& table);
// The lines StationTableSave writes: six per used record, then an empty one.
std::vector<std::string> StationTableLines(const StationTableRecords& table);

// Sets the flags of the pages listed in `lines`, up to the first line that is
// not a page from 100 to 8FE.
void MarkListedPages(const std::vector<std::string>& lines, PageTable& list);
// The entries of a list file for editing: at most 256, cut to 3 characters,
// up to the first empty line.
std::vector<std::string> StationListEntries(const std::vector<std::string>& lines);
// The lines of a list file: the page entries sorted, without duplicates or
// blanks, then an empty line.
std::vector<std::string> StationListLines(std::vector<std::string> entries);

// Reads "Sender.tab" into StationTable, writing the default file first when
// there is none.
void StationTableLoad(Program& p);
// Writes StationTable to "Sender.tab" (used records only); false when the
// file could not be written.
bool StationTableSave(Program& p);
// Fills `list` for station `name`: all pages when `enabled` is false or the
// list cannot be read (with a message), the listed pages otherwise; `loaded`
// tells whether a list file was read.
void StationListLoad(Program& p, const std::string& name, bool enabled, bool& loaded,
                     PageTable& list);
// The list file of `name` as up to 256 entries for editing (empty when there
// is none).
void StationListRead(Program& p, const std::string& name, std::vector<std::string>& entries);
// Writes the edited entries as the list file of `name`; nothing is written
// when the file cannot be created.
void StationListSave(Program& p, const std::string& name, const std::vector<std::string>& entries);

}  // namespace miralux
