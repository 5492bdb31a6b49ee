// The whole program as the launcher runs it headless: an emulated PC with the
// decoder board on a signal, a home folder of its own, keys typed and the
// screen read in virtual time.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "board/board_placement.h"
#include "host/headless.h"
#include "host/launcher.h"
#include "host/launcher_home.h"
#include "program/driver/startup.h"
#include "program/setup/settings.h"
#include "program/setup/setup_file.h"

namespace miralux::e2e {

namespace fs = std::filesystem;

struct RunOptions {
  std::string source = "demo";
  // Wall time instead of virtual time, as for a live signal.
  bool wall_time = false;
  std::string board = "lpt2";
  // Write a setup file first, so the program does not start as on a first
  // run; `setup` may change the settings it holds.
  bool setup_file = true;
  std::function<void(Settings&)> setup;
  // Spool file of LPT1, relative to the home folder, or "|COMMAND"; empty:
  // lpt1.prn there.
  std::string printer;
  // Start a recording again at its end.
  bool loop = false;
  // The text resources and help files: "en" or "de".
  std::string language = "en";
};

inline std::string ReadWholeFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRun {
 public:
  explicit ProgramRun(RunOptions options = {}) : options_(std::move(options)) {
    static int counter = 0;
    home_ = fs::temp_directory_path() /
            ("miralux-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(home_);
    std::string error;
    if (!host::PrepareHome(home_, error)) throw std::runtime_error(error);
    if (options_.setup_file) WriteSetup();
    Start();
  }
  ~ProgramRun() {
    session_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // Ends the program (if it still runs) and starts it again on the same
  // home folder.
  void Restart() {
    session_.reset();
    Start();
  }

  host::HeadlessSession& s() { return *session_; }
  pc::Machine& machine() { return session_->machine(); }
  host::SignalRig* rig() { return slot_.rig; }
  const fs::path& home() const { return home_; }

  std::string Screen() { return session_->Screen(); }
  std::string Row(int row) { return session_->ScreenRow(row); }
  bool Shows(const std::string& text) { return Screen().find(text) != std::string::npos; }
  bool WaitFor(const std::string& text, double seconds = 30) {
    return session_->WaitFor(text, seconds);
  }
  // Whether `word` stands on the screen in a colour that differs from its
  // background (concealed text is written in the background colour);
  // nothing when the word is not on the screen.
  std::optional<bool> WordVisible(const std::string& word) {
    pc::Machine& m = machine();
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col + static_cast<int>(word.size()) <= m.ScreenColumns(); ++col) {
        bool match = true;
        for (size_t i = 0; i < word.size() && match; ++i)
          match = m.ScreenChar(col + static_cast<int>(i), row) == static_cast<uint8_t>(word[i]);
        if (!match) continue;
        const uint8_t attr = m.ScreenAttr(col, row);
        return (attr & 0x0F) != ((attr >> 4) & 0x07);
      }
    }
    return std::nullopt;
  }
  // Runs until `text` is gone from the screen.
  bool WaitForGone(const std::string& text, double seconds = 30) {
    for (double waited = 0; waited < seconds; waited += 0.1) {
      if (!Shows(text)) return true;
      session_->Wait(0.1);
    }
    return !Shows(text);
  }
  // Waits for a condition on the host side, polling in machine time.
  bool WaitUntil(const std::function<bool()>& done, double seconds) {
    for (double waited = 0; waited < seconds; waited += 0.25) {
      if (done()) return true;
      session_->Wait(0.25);
    }
    return done();
  }

  // A key by name; returns once the program has read it and had a little
  // time to act on it. (Reading a page from the decoder keeps the program
  // from the keyboard for a while, as on the real machine.)
  void Key(const std::string& name, double settle = 0.3) {
    session_->Key(name);
    Settle(settle);
  }
  void Type(const std::string& text, double settle = 0.3) {
    session_->Type(text);
    Settle(settle);
  }
  void Settle(double seconds) {
    for (int i = 0; i < 200 && machine().KeysBuffered() > 0 && !session_->finished(); ++i)
      session_->Wait(0.05);
    session_->Wait(seconds);
  }
  // A page number as a user types it: the magazine digit opens the input,
  // the rest goes into it, Enter selects. Returns once the program has
  // stopped waiting for the page (keys typed during the wait are dropped)
  // or asks whether to fetch it.
  void TypePage(const std::string& page) {
    Type(page.substr(0, 1));
    Type(page.substr(1));
    Key("Enter");
    WaitUntil([&] { return !Shows("Fetching page") || Shows("Page not announced"); }, 90);
  }

  // The page file of `page` for the station as the program names it.
  fs::path PageFile(const std::string& station, const std::string& page) const {
    return home_ / ("TELE" + page.substr(0, 1)) / (station + page.substr(1) + ".vtx");
  }

 private:
  void WriteSetup() {
    Settings s;
    s.PageFileDirectory = "C:\\";
    if (options_.setup) options_.setup(s);
    std::string text;
    for (const std::string& line : SetupFileLines(s)) text += line + "\r\n";
    std::ofstream(home_ / "setup.vtx", std::ios::binary) << text;
  }

  void Start() {
    pc::MachineConfig config;
    if (options_.wall_time) config.time_mode = pc::TimeMode::kWall;
    config.home = home_;
    config.resource_dirs = host::ResourceDirsFor(MIRALUX_DATA_DIR, options_.language);
    // A print command ("|COMMAND") as it stands, a spool file in the home folder.
    if (!options_.printer.empty())
      config.printer =
          options_.printer[0] == '|' ? options_.printer : (home_ / options_.printer).string();
    board::BoardPlacement placement;
    std::string error;
    if (!board::ParseBoardPlacement(options_.board, placement, error))
      throw std::runtime_error(error);
    session_ = std::make_unique<host::HeadlessSession>(
        config, host::WithSignal(placement, options_.source, options_.loop, slot_, RunMiralux));
  }

  RunOptions options_;
  fs::path home_;
  host::RigSlot slot_;
  std::unique_ptr<host::HeadlessSession> session_;
};

}  // namespace miralux::e2e
