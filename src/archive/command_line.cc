#include "archive/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "host/launcher_home.h"

namespace archive {

const std::string& ArgReader::Take() {
  word_ = args_[next_++];
  has_inline_ = false;
  const size_t eq = word_.find('=');
  if (word_.rfind("--", 0) == 0 && eq != std::string::npos) {
    inline_value_ = word_.substr(eq + 1);
    word_.resize(eq);
    has_inline_ = true;
  }
  return word_;
}

bool ArgReader::Value(std::string& value, std::string& error) {
  if (has_inline_) {
    value = inline_value_;
  } else if (next_ < args_.size()) {
    value = args_[next_++];
  } else {
    error = "option " + word_ + " needs a value";
    return false;
  }
  if (value.empty()) {
    error = "option " + word_ + " needs a value";
    return false;
  }
  return true;
}

std::string HomeFolderFor(const std::string& home) {
  if (!home.empty()) return home;
  return host::DefaultHomeFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).string();
}

bool SelectStations(const std::string& home, const std::vector<std::string>& names,
                    HomeArchive& archive, std::vector<const StationFiles*>& stations,
                    std::ostream& err) {
  const std::string folder = HomeFolderFor(home);
  std::string error;
  if (folder.empty()) {
    err << "miralux: no home folder: set HOME or use --home DIR\n";
    return false;
  }
  if (!OpenHomeArchive(folder, archive, error)) {
    err << "miralux: " << error << "\n";
    return false;
  }
  stations.clear();
  if (names.empty()) {
    for (const StationFiles& s : archive.stations) stations.push_back(&s);
    return true;
  }
  for (const std::string& name : names) {
    const StationFiles* station = FindStation(archive, name);
    if (station == nullptr) {
      std::string known;
      for (const StationFiles& s : archive.stations) known += (known.empty() ? "" : ", ") + s.name;
      err << "miralux: no station " << name << " in " << folder
          << (known.empty() ? " (it holds no page files)" : " (it holds " + known + ")") << "\n";
      return false;
    }
    if (std::find(stations.begin(), stations.end(), station) == stations.end())
      stations.push_back(station);
  }
  return true;
}

}  // namespace archive
