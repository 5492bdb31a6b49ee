// A home folder for the whole-program benchmarks: a setup file, so the
// program starts straight on page 100 instead of the first-start dialog.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/launcher_home.h"
#include "program/setup/settings.h"
#include "program/setup/setup_file.h"

namespace bench {

// A run length in seconds from the environment variable `name`, else
// `fallback` (the suite's quick pass sets short ones).
inline int SecondsFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : fallback;
}

// Empty when the folder cannot be made.
inline std::filesystem::path PrepareBenchHome(const std::string& name) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("miralux-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::string error;
  if (!host::PrepareHome(home, error)) return {};
  miralux::Settings settings;
  settings.PageFileDirectory = "C:\\";
  std::ofstream setup(home / "setup.vtx", std::ios::binary);
  for (const std::string& line : miralux::SetupFileLines(settings)) setup << line << "\r\n";
  return home;
}

}  // namespace bench
