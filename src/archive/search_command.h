// `miralux search`: the rows of the saved pages that match a regular
// expression, one line each, with grep's exit statuses.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace archive {

struct SearchOptions {
  bool help = false;
  std::string home;
  std::vector<std::string> stations;
  bool fold = false;  // -i: ignore case and accents
  std::string pattern;
};

inline constexpr int kSearchFound = 0;
inline constexpr int kSearchNone = 1;
inline constexpr int kSearchError = 2;

bool ParseSearchOptions(const std::vector<std::string>& args, SearchOptions& options,
                        std::string& error);
std::string SearchUsage();

// Writes "STATION PAGE/SUBPAGE ROW: TEXT" for every matching row to `out`.
int RunSearch(const SearchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace archive
