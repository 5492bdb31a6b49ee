// The title list file of a station: the TOP page titles decoded so far, as
// 19-byte TitleEntry records in TELE1\<station>AP.vtx (at most 6 characters
// of the station name, converted as for page files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/setup/settings.h"
#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

std::string TitleListPath(const Settings& settings, const std::string& station);
// Page number text of an entry (bytes 1..3).
PageNumber TitlePage(const TitleEntry& entry);
// The whole records of a title list file's bytes, at most 220.
std::vector<TitleEntry> ParseTitleList(const uint8_t* data, size_t size);

// Writes every entry of TitleEntries whose page lies in 100..8FF as the title
// list of CurrentStation. A missing TELE1 folder is created; other failures
// are reported once and leave the old file intact.
void TitleListSave(Program& p);
// The title list of `station`; empty when there is none.
std::vector<TitleEntry> TitleListRead(Program& p, const std::string& station);

// The title list of `station` as a menu at (x, y); on Enter, `page` becomes
// the chosen title's page. Without a title list a message says so and page
// and key stay unchanged.
void ChooseFromTitleList(Program& p, uint16_t x, uint16_t y, uint16_t height,
                         const std::string& station, PageNumber& page, KeyCode& key);

}  // namespace miralux
