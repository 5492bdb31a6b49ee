// Set-up for the whole-program benchmarks: a home folder with a setup file,
// so the program starts straight on page 100 instead of the first-start
// dialog, and a headless run of the program on a signal.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board_placement.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"
#include "host/headless.h"
#include "host/launcher.h"
#include "host/launcher_home.h"
#include "program/acquisition/acquisition_state.h"
#include "program/driver/startup.h"
#include "program/setup/settings.h"
#include "program/setup/setup_file.h"

namespace bench {

// A run length in seconds from the environment variable `name`, else
// `fallback` (the suite's quick pass sets short ones).
// CPU seconds this process has used so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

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
// The emulated PC of a benchmark run: `home` as drive C:, English texts.
inline pc::MachineConfig BenchMachine(const std::filesystem::path& home) {
  pc::MachineConfig config;
  config.home = home;
  config.resource_dirs = host::ResourceDirsFor(MIRALUX_DATA_DIR, "en");
  return config;
}

class SignalRun {
 public:
  SignalRun(const std::filesystem::path& home, const std::string& source, bool loop)
      : session_(BenchMachine(home),
                 host::WithSignal(Placement(), source, loop, slot_, miralux::RunMiralux)) {}
  // A recording is looped, a live signal is not.
  SignalRun(const std::filesystem::path& home, const std::string& signal)
      : SignalRun(home, signal, broadcast::IsRecordedSignal(signal)) {}
  host::HeadlessSession& session() { return session_; }

 private:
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

// The whole program headless in virtual time on a signal (a recording
// looped) that a reference receiver sees as well, packet by packet, so the
// page files can be held against what was sent. The board sits on LPT2.
class TappedRun {
 public:
  TappedRun(const std::filesystem::path& home, const std::string& signal)
      : session_(BenchMachine(home), miralux::RunMiralux), rig_(session_.machine(), {}) {
    pc::Machine* m = &session_.machine();
    auto source = broadcast::OpenSource(
        signal, [m] { return m->TimeOfDaySeconds(); }, &error_);
    if (!source) return;
    rig_.board().transmitter().Tune(
        std::make_unique<broadcast::ReferenceTap>(std::move(source), reference_), true,
        m->NowMicros());
    tuned_ = true;
  }
  // False with the reason in error() when the signal could not be opened.
  bool tuned() const { return tuned_; }
  const std::string& error() const { return error_; }
  host::HeadlessSession& session() { return session_; }
  const broadcast::ReferenceReceiver& reference() const { return reference_; }

 private:
  broadcast::ReferenceReceiver reference_;  // outlives the tap the rig holds
  host::HeadlessSession session_;
  host::SignalRig rig_;
  std::string error_;
  bool tuned_ = false;
};

// The page files under `home` (any station name) by page number, each the
// whole file; the title lists are left out.
inline std::map<int, std::vector<std::string>> SavedPageFiles(const std::filesystem::path& home) {
  std::map<int, std::vector<std::string>> files;
  for (int m = 1; m <= 8; ++m) {
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(home / ("TELE" + std::to_string(m)), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 6 || name.substr(name.size() - 4) != ".vtx") continue;
      const std::string digits = name.substr(name.size() - 6, 2);
      if (digits == "AP") continue;  // a title list
      int page = 0;
      if (std::sscanf(digits.c_str(), "%2x", &page) != 1) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[m * 256 + page].emplace_back(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }
  }
  return files;
}

// The subcode of a saved subpage record (13 bits, as sent).
inline uint16_t RecordSubcode(const uint8_t* record) {
  const uint8_t* c = record + miralux::kImageRow25;
  return static_cast<uint16_t>((c[2] & 0xF) | ((c[3] & 7) << 4) | ((c[4] & 0xF) << 7) |
                               ((c[5] & 3) << 11));
}

}  // namespace bench
