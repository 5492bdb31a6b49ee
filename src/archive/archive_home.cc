#include "archive/archive_home.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "pc/dos.h"
#include "program/acquisition/title_list.h"
#include "program/driver/page_number.h"
#include "program/files/page_file.h"
#include "program/files/station_table.h"
#include "program/files/text_lines.h"
#include "program/setup/setup_file.h"

namespace archive {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The setup of the home folder as the program reads it at start: without a
// setup file, or with a page file directory that is gone, the pages lie in
// the home folder itself.
miralux::Settings HomeSettings(pc::Dos& dos) {
  miralux::Settings settings;
  std::vector<std::string> lines;
  if (miralux::ReadTextLines(dos, "setup.vtx", lines) == pc::kDosOk)
    miralux::ApplySetupLines(lines, settings);
  fs::path folder;
  if (settings.PageFileDirectory.empty() ||
      dos.HostPath(settings.PageFileDirectory, &folder) != pc::kDosOk || !fs::is_directory(folder))
    settings.PageFileDirectory = "C:\\";
  return settings;
}

// The station names of the station table, by the file name part they give.
std::map<std::string, std::string> TableNames(pc::Dos& dos) {
  std::map<std::string, std::string> names;
  std::vector<std::string> lines;
  if (miralux::ReadTextLines(dos, "Sender.tab", lines) != pc::kDosOk) return names;
  miralux::StationTableRecords table;
  miralux::ParseStationTable(lines, table);
  for (const miralux::StationRecord& record : table) {
    if (!record.name.empty()) names[Upper(miralux::StationFileName(record.name))] = record.name;
  }
  return names;
}

// Files of one magazine folder: "<station><2 hex digits>.vtx" page files and,
// in TELE1, "<station>AP.vtx" title lists. Names are matched without regard
// to case, as DOS does.
void ScanFolder(const fs::path& folder, int magazine, std::map<std::string, StationFiles>& found) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() < 6 || Upper(name.substr(name.size() - 4)) != ".VTX") continue;
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string tail = Upper(stem.substr(stem.size() - 2));
    const std::string part = stem.substr(0, stem.size() - 2);
    StationFiles& station = found[Upper(part)];
    // The same station in different letter cases: one spelling, always the
    // same one.
    if (station.pages.empty() || part < station.file_part) station.file_part = part;
    if (IsHexDigit(tail[0]) && IsHexDigit(tail[1])) {
      station.pages[static_cast<uint16_t>(magazine * 256 + miralux::HexDigitValue(tail[0]) * 16 +
                                          miralux::HexDigitValue(tail[1]))] = entry.path();
    } else if (magazine == 1 && tail == "AP") {
      station.title_list = entry.path();
    }
  }
}

}  // namespace

bool OpenHomeArchive(const fs::path& home, HomeArchive& archive, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(home, ec)) {
    error = "no home folder " + home.string();
    return false;
  }
  archive = HomeArchive{};
  archive.home = home;
  pc::Dos dos(home, {}, nullptr);
  archive.settings = HomeSettings(dos);
  const std::map<std::string, std::string> table = TableNames(dos);

  std::map<std::string, StationFiles> found;
  for (int magazine = 1; magazine <= 8; ++magazine) {
    fs::path folder;
    const std::string dos_folder =
        miralux::PageFileFolder(archive.settings, static_cast<char>('0' + magazine));
    if (dos.HostPath(dos_folder, &folder) == pc::kDosOk) ScanFolder(folder, magazine, found);
  }
  for (auto& [key, station] : found) {
    // A title list alone, without pages, is no station of the archive.
    if (station.pages.empty()) continue;
    const auto known = table.find(key);
    station.name = known != table.end() ? known->second : station.file_part;
    archive.stations.push_back(std::move(station));
  }
  std::sort(archive.stations.begin(), archive.stations.end(),
            [](const StationFiles& a, const StationFiles& b) { return a.name < b.name; });
  return true;
}

const StationFiles* FindStation(const HomeArchive& archive, const std::string& name) {
  const std::string wanted = Upper(name);
  for (const StationFiles& station : archive.stations) {
    if (Upper(station.name) == wanted || Upper(station.file_part) == wanted ||
        Upper(station.file_part) == Upper(miralux::StationFileName(name)))
      return &station;
  }
  return nullptr;
}

bool ReadPageFile(const fs::path& path, std::vector<PageImage>& records, std::string& error) {
  records.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  if (bytes.size() < static_cast<size_t>(miralux::kPageImageSize)) {
    error = "holds no whole page (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  if (bytes.size() % miralux::kPageImageSize != 0) {
    error = "ends in part of a page (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  records.resize(bytes.size() / miralux::kPageImageSize);
  for (size_t i = 0; i < records.size(); ++i) {
    std::copy_n(bytes.data() + i * miralux::kPageImageSize, miralux::kPageImageSize,
                records[i].begin());
    // The decoder writes four data bits and an error flag into each of the
    // page, subcode and control bytes; anything above them is no page.
    for (int b = 0; b < 8; ++b) {
      if (records[i][miralux::kImageRow25 + b] & 0xE0) {
        error = "record " + std::to_string(i + 1) + " is no page";
        records.clear();
        return false;
      }
    }
  }
  return true;
}

std::vector<miralux::TitleEntry> ReadTitleList(const StationFiles& station) {
  if (station.title_list.empty()) return {};
  std::ifstream in(station.title_list, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return miralux::ParseTitleList(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string StationFolder(const StationFiles& station) {
  return station.file_part.empty() ? "_" : station.file_part;
}

std::string PageLabel(uint16_t page) { return miralux::PageText(page); }

}  // namespace archive
