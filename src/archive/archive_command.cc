#include "archive/archive_command.h"

#include <ostream>

#include "archive/export_command.h"
#include "archive/progress.h"
#include "archive/search_command.h"

namespace archive {

bool IsArchiveCommand(const std::vector<std::string>& args) {
  return !args.empty() && (args[0] == "export" || args[0] == "search");
}

int RunArchiveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  std::string error;
  if (args[0] == "export") {
    ExportOptions options;
    if (!ParseExportOptions(rest, options, error)) {
      err << "miralux export: " << error << "\n";
      return kExportFailed;
    }
    if (options.help) {
      out << ExportUsage();
      return kExportDone;
    }
    return RunExport(options, out, err, StandardErrorIsTerminal());
  }
  SearchOptions options;
  if (!ParseSearchOptions(rest, options, error)) {
    err << "miralux search: " << error << "\n";
    return kSearchError;
  }
  if (options.help) {
    out << SearchUsage();
    return kSearchFound;
  }
  return RunSearch(options, out, err);
}

}  // namespace archive
