#include "host/launcher_paths.h"

#include <unistd.h>

#include <filesystem>

namespace host {

namespace fs = std::filesystem;

bool CheckScriptFile(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    error = "--script " + path + ": no such file";
    return false;
  }
  if (fs::is_directory(status)) {
    error = "--script " + path + ": is a folder, not a script file";
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    error = "--script " + path + ": cannot be read";
    return false;
  }
  return true;
}

bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = option + " " + path + ": is a folder, not a file name";
    return false;
  }
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) {
    error = option + " " + path + ": the folder " + folder.string() + " does not exist";
    return false;
  }
  return true;
}

}  // namespace host
