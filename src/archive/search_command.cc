#include "archive/search_command.h"

#include <ostream>
#include <regex>

#include "archive/command_line.h"
#include "archive/page_cells.h"
#include "archive/search_fold.h"
#include "program/driver/page_number.h"

namespace archive {
namespace {

// UTF-8 to code points; a byte that starts no valid sequence stands for
// itself, so that nothing is lost.
std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80         ? 1
                 : (byte >> 5) == 6  ? 2
                 : (byte >> 4) == 14 ? 3
                 : (byte >> 3) == 30 ? 4
                                     : 0;
    char32_t c = length == 1   ? byte
                 : length == 2 ? byte & 0x1F
                 : length == 3 ? byte & 0x0F
                               : byte & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    if (!valid) {
      c = byte;
      length = 1;
    }
    out += static_cast<wchar_t>(c);
    i += length;
  }
  return out;
}

std::wstring Fold(const std::wstring& text, bool pattern) {
  const std::u32string wide(text.begin(), text.end());
  const std::u32string folded = pattern ? FoldPattern(wide) : FoldForMatching(wide);
  return std::wstring(folded.begin(), folded.end());
}

}  // namespace

std::string SearchUsage() {
  return "Usage: miralux search [--home DIR] [--station NAME]... [-i] REGEX\n"
         "\n"
         "Prints every row of the saved pages that matches the regular expression\n"
         "(ECMAScript syntax, as in JavaScript), one line each: the station, the page\n"
         "and subpage, the row (0 is the header) and the row's text in UTF-8, for\n"
         "example \"MIRA 100/1 2: Willkommen bei MIRA\". It reads the page files of\n"
         "the home folder: no program runs.\n"
         "\n"
         "Options:\n"
         "  --home DIR           the home folder (default: as for running the program)\n"
         "  --station NAME       only this station (again for more); default: all\n"
         "  -i                   ignore case and accents: strasse finds Straße, e finds é\n"
         "  --help\n"
         "\n"
         "Exit status: 0 when a row matched, 1 when none did, 2 for an error (a bad\n"
         "command line or expression, a missing home folder, an unknown station, or a\n"
         "damaged page file, which is named and skipped).\n";
}

bool ParseSearchOptions(const std::vector<std::string>& args, SearchOptions& options,
                        std::string& error) {
  ArgReader reader(args);
  bool pattern_given = false;
  while (!reader.Done()) {
    const std::string name = reader.Take();
    std::string value;
    if (pattern_given || name.empty() || name[0] != '-') {
      if (pattern_given) {
        error = "one expression only, not also \"" + name + "\" (quote it)";
        return false;
      }
      options.pattern = name;
      pattern_given = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "-i" || name == "--ignore-case") {
      options.fold = true;
    } else if (name == "--home" || name == "--station") {
      if (!reader.Value(value, error)) return false;
      (name == "--home" ? options.home
                        : (options.stations.emplace_back(), options.stations.back())) = value;
    } else if (name == "-e" || name == "--regexp") {
      if (!reader.Value(value, error)) return false;
      options.pattern = value;
      pattern_given = true;
    } else {
      error = "unknown option \"" + name + "\" (see miralux search --help)";
      return false;
    }
  }
  if (!options.help && !pattern_given) {
    error = "search needs a regular expression (see miralux search --help)";
    return false;
  }
  return true;
}

int RunSearch(const SearchOptions& options, std::ostream& out, std::ostream& err) {
  std::wregex expression;
  try {
    auto flags = std::regex_constants::ECMAScript;
    if (options.fold) flags |= std::regex_constants::icase;
    const std::wstring pattern = Utf8ToWide(options.pattern);
    expression = std::wregex(options.fold ? Fold(pattern, true) : pattern, flags);
  } catch (const std::regex_error& e) {
    err << "miralux: bad regular expression \"" << options.pattern << "\": " << e.what() << "\n";
    return kSearchError;
  }
  HomeArchive archive;
  std::vector<const StationFiles*> stations;
  if (!SelectStations(options.home, options.stations, archive, stations, err)) return kSearchError;

  bool found = false, damaged = false;
  for (const StationFiles* station : stations) {
    for (const auto& [page, path] : station->pages) {
      std::vector<miralux::PageImage> records;
      std::string error;
      if (!ReadPageFile(path, records, error)) {
        err << "miralux: skipped damaged page file " << path.string() << ": " << error << "\n";
        damaged = true;
        continue;
      }
      for (size_t sub = 0; sub < records.size(); ++sub) {
        const PageCells cells = DecodePage(records[sub]);
        for (int row = 0; row < kPageRows; ++row) {
          const std::string text = RowText(cells, row);
          if (text.empty()) continue;
          const std::wstring wide = Utf8ToWide(text);
          if (!std::regex_search(options.fold ? Fold(wide, false) : wide, expression)) continue;
          out << station->name << " " << miralux::PageText(page) << "/" << sub + 1 << " " << row
              << ": " << text << "\n";
          found = true;
        }
      }
    }
  }
  if (damaged) return kSearchError;
  return found ? kSearchFound : kSearchNone;
}

}  // namespace archive
