// Checks of the files a command line names, made before the program starts,
// so a run that could not read its script or write its picture ends at once
// with one line of explanation instead of after the whole run.
#pragma once

#include <string>

namespace host {

// A script must be a file that can be read.
bool CheckScriptFile(const std::string& path, std::string& error);

// A file the run writes at its end: its folder must exist, and the name must
// not be a folder itself.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error);

}  // namespace host
