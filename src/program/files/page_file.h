// Page files: every complete page, all its subpages, saved per station and
// page number as TELE<magazine>\<station><tens><units>.vtx under the page
// file directory: headerless 1010-byte page images, record i = subpage i.
#pragma once

#include <cstdint>
#include <string>

#include "program/acquisition/acquisition_state.h"
#include "program/driver/page_number.h"
#include "program/setup/settings.h"

namespace miralux {

struct Program;

// The folder of magazine digit `magazine`: PageFileDirectory + "\TELE" + m.
std::string PageFileFolder(const Settings& settings, char magazine);
// The station's part of its file names: "." and blanks become "_".
std::string StationFileName(const std::string& station);
// File name of page p of a station, e.g. "SAT_100.vtx".
std::string PageFileName(const PageNumber& page, const std::string& station);
// Full path of the page file.
std::string PageFilePath(const Settings& settings, const PageNumber& page,
                         const std::string& station);

// Writes the first n slots of MemoryStore[k] as the page file of `page` and
// the current station, replacing an older one only once the new one is
// complete. A missing TELE folder is created. Any other failure is reported
// once per run; the page stays in memory and acquisition goes on.
void PageFileSave(Program& p, int k, const PageNumber& page, uint16_t n);
// The same from the first n slots of `store`.
void PageFileSaveStore(Program& p, PageStore& store, const PageNumber& page, uint16_t n);
// Reads the page file of `page` and `station` into `buffer`, at most
// SubpageCapacity (and the buffer's size) records; count = records read, 0
// when there is no such file (the buffer is then unchanged).
void PageFileLoad(Program& p, const PageNumber& page, const std::string& station, PageStore& buffer,
                  uint16_t& count);

// Deletes, in TELE1..TELE8, exactly the station's files: its file name +
// two hexadecimal digits or "AP" + ".vtx" ("*" = every ".vtx" file; "" = the
// pages saved without a station, and "AP.vtx"); removes the folders that
// became empty and makes the page memory records idle. The background
// collection goes on.
void PageFilesDelete(Program& p, const std::string& station);

// Reports a failed save of a page file or title list the first time only.
void ReportSaveError(Program& p);

}  // namespace miralux
