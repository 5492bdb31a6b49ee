// `miralux export`: the page files of a home folder written out as a web
// site, pictures, T42 streams, TTI page files or UTF-8 text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace archive {

enum class ExportFormat { kHtml, kPng, kT42, kTti, kTxt };

struct ExportOptions {
  bool help = false;
  std::string home;                   // empty: the launcher's default home folder
  std::vector<std::string> stations;  // empty: every station
  uint16_t first = 0x100, last = 0x8FF;
  ExportFormat format = ExportFormat::kHtml;
  bool format_given = false;
  std::string out;
};

// Exit statuses of an export.
inline constexpr int kExportDone = 0;
inline constexpr int kExportDamaged = 1;  // damaged page files were skipped
inline constexpr int kExportFailed = 2;   // nothing or not all could be written

// Fills `options` from the words after "export"; false with one line of
// explanation in `error`.
bool ParseExportOptions(const std::vector<std::string>& args, ExportOptions& options,
                        std::string& error);
std::string ExportUsage();

// Runs the export; `progress`: draw a progress line on `err`.
int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progress);

}  // namespace archive
