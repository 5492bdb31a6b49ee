// The archive's commands of the `miralux` binary: "miralux export ..." and
// "miralux search ...". The launcher hands them the command line when its
// first word names one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace archive {

// Whether `args` (without the program name) start with an archive command.
bool IsArchiveCommand(const std::vector<std::string>& args);

// Runs it; returns the exit status.
int RunArchiveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace archive
