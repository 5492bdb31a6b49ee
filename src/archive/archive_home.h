// What a home folder holds for the archive: the stations whose page files lie
// in the page file directory the setup names, each with its pages and its
// title list. Read straight from the host folder; no emulated PC runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/setup/settings.h"

namespace archive {

using miralux::PageImage;

// One station's files: its name as the station table spells it (the part of
// the file names when the table does not know it), the page files by page
// value (0x100..0x8FF) and the title list, if any.
struct StationFiles {
  std::string name;
  std::string file_part;  // what its file names start with
  std::map<uint16_t, std::filesystem::path> pages;
  std::filesystem::path title_list;
};

// The stations of a home folder, in order of their names.
struct HomeArchive {
  std::filesystem::path home;
  miralux::Settings settings;
  std::vector<StationFiles> stations;
};

// Reads the setup, the station table and the folders TELE1..TELE8 of `home`.
// False with one line of explanation in `error` when there is no such folder.
bool OpenHomeArchive(const std::filesystem::path& home, HomeArchive& archive, std::string& error);

// The station `name` of the archive: its name or file name part, letter case
// aside; null when there is none.
const StationFiles* FindStation(const HomeArchive& archive, const std::string& name);

// The subpages of a page file, record by record. False with the reason in
// `error` for a file that cannot be read, is shorter than one record, ends in
// part of a record, or holds a record that is no page image.
bool ReadPageFile(const std::filesystem::path& path, std::vector<PageImage>& records,
                  std::string& error);

// The title list entries of a station (none when it has no list).
std::vector<miralux::TitleEntry> ReadTitleList(const StationFiles& station);

// The folder or file name of a station in an export: its file name part, "_"
// for the pages saved without a station name.
std::string StationFolder(const StationFiles& station);

// A page value as the three characters of its page number ("1A5").
std::string PageLabel(uint16_t page);

}  // namespace archive
