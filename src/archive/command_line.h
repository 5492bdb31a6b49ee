// What the archive's commands share on their command lines: options with a
// value ("--home DIR" or "--home=DIR"), the home folder and the stations.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "archive/archive_home.h"

namespace archive {

// Walks the words of a command line.
class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}

  bool Done() const { return next_ >= args_.size(); }
  // The next word; an option's name is cut before any "=".
  const std::string& Take();
  // The value of the option just taken; false with `error` when there is
  // none.
  bool Value(std::string& value, std::string& error);

 private:
  const std::vector<std::string>& args_;
  size_t next_ = 0;
  std::string word_, inline_value_;
  bool has_inline_ = false;
};

// The home folder a command reads: `home`, else the launcher's default.
std::string HomeFolderFor(const std::string& home);

// Opens the home folder and picks the stations asked for (all when none is
// named). False after one line on `err` for a missing home or an unknown
// station.
bool SelectStations(const std::string& home, const std::vector<std::string>& names,
                    HomeArchive& archive, std::vector<const StationFiles*>& stations,
                    std::ostream& err);

}  // namespace archive
