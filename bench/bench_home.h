// Set-up for the whole-program benchmarks: a home folder with a setup file,
// so the program starts straight on page 100 instead of the first-start
// dialog, and a headless run of the program on a signal.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "board/board_placement.h"
#include "broadcast/signal_source.h"
#include "host/headless.h"
#include "host/launcher.h"
#include "host/launcher_home.h"
#include "program/driver/startup.h"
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

// Empty when the folder cannot be made. `setup` may change the settings the
// setup file holds.
inline std::filesystem::path PrepareBenchHome(
    const std::string& name, const std::function<void(miralux::Settings&)>& setup = {}) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("miralux-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::string error;
  if (!host::PrepareHome(home, error)) return {};
  miralux::Settings settings;
  settings.PageFileDirectory = "C:\\";
  if (setup) setup(settings);
  std::ofstream file(home / "setup.vtx", std::ios::binary);
  for (const std::string& line : miralux::SetupFileLines(settings)) file << line << "\r\n";
  return home;
}

// The whole program headless in virtual time on a signal (see
// host::CheckSignal), the decoder board on LPT2, its texts in English.
class SignalRun {
 public:
  SignalRun(const std::filesystem::path& home, const std::string& source, bool loop)
      : session_(Config(home),
                 host::WithSignal(Placement(), source, loop, slot_, miralux::RunMiralux)) {}
  // A recording is looped, a live signal is not.
  SignalRun(const std::filesystem::path& home, const std::string& signal)
      : SignalRun(home, signal, broadcast::IsRecordedSignal(signal)) {}
  host::HeadlessSession& session() { return session_; }

 private:
  static pc::MachineConfig Config(const std::filesystem::path& home) {
    pc::MachineConfig config;
    config.home = home;
    config.resource_dirs = host::ResourceDirsFor(MIRALUX_DATA_DIR, "en");
    return config;
  }
  static board::BoardPlacement Placement() {
    board::BoardPlacement placement;
    std::string error;
    board::ParseBoardPlacement("lpt2", placement, error);
    return placement;
  }

  host::RigSlot slot_;  // outlives the session, which publishes the board in it
  host::HeadlessSession session_;
};

// The same on the demo signal.
class DemoRun : public SignalRun {
 public:
  explicit DemoRun(const std::filesystem::path& home) : SignalRun(home, "demo", false) {}
};

}  // namespace bench
