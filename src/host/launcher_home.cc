#include "host/launcher_home.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

// Station names as they stand in the page headers. The table is searched in
// order and a name matches anywhere in a header, so no name may be part of
// a name below it (RTL would take an RTL2 header).
constexpr const char* kStations[] = {
    "MIRA", "KANAL7", "ARD", "ZDF",  "RTL",  "SAT.1", "PRO 7",
    "3sat", "ARTE",   "VOX", "n-tv", "KiKA", "ORBIT",
};

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

bool HasStationTable(const fs::path& dir) {
  // DOS finds names whatever their case.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() != 10) continue;
    std::string lower;
    for (char c : name)
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "sender.tab") return true;
  }
  return false;
}

}  // namespace

fs::path DefaultHomeFolder(const char* xdg_data_home, const char* home) {
  if (Set(xdg_data_home) && fs::path(xdg_data_home).is_absolute())
    return fs::path(xdg_data_home) / "miralux";
  if (Set(home)) return fs::path(home) / ".local" / "share" / "miralux";
  return {};
}

std::string LanguageFromLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  for (const char* v : {lc_all, lc_messages, lang}) {
    if (!Set(v)) continue;
    std::string s(v);
    return s.rfind("de", 0) == 0 && (s.size() == 2 || s[2] == '_' || s[2] == '.' || s[2] == '@')
               ? "de"
               : "en";
  }
  return "en";
}

std::string DefaultStationTable() {
  std::string text;
  for (const char* name : kStations) {
    for (const char* line : {name, "J", "N", "N", "N", "40"}) {
      text += line;
      text += "\r\n";
    }
  }
  text += "\r\n";
  return text;
}

bool PrepareHome(const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    error = "cannot use " + dir.string() + " as the home folder" +
            (ec ? ": " + ec.message() : std::string(": not a folder"));
    return false;
  }
  if (HasStationTable(dir)) return true;
  std::ofstream out(dir / "Sender.tab", std::ios::binary);
  out << DefaultStationTable();
  out.close();
  if (!out) {
    error = "cannot write the station table in " + dir.string();
    return false;
  }
  return true;
}

fs::path FindDataDir(const fs::path& executable, const std::vector<fs::path>& known) {
  std::vector<fs::path> candidates;
  if (!executable.empty()) {
    fs::path bin = executable.parent_path();
    candidates.push_back(bin / "share" / "miralux");
    candidates.push_back(bin.parent_path() / "share" / "miralux");
  }
  candidates.insert(candidates.end(), known.begin(), known.end());
  std::error_code ec;
  for (const auto& c : candidates)
    if (fs::is_directory(c / "de", ec) && fs::is_directory(c / "en", ec)) return c;
  return {};
}

std::vector<fs::path> ResourceDirsFor(const fs::path& data_dir, const std::string& lang) {
  std::vector<fs::path> dirs;
  if (data_dir.empty()) return dirs;
  dirs.push_back(data_dir / lang);
  std::error_code ec;
  if (fs::is_directory(data_dir / "common", ec)) dirs.push_back(data_dir / "common");
  return dirs;
}

}  // namespace host
