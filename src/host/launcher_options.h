// The launcher's command line. The options set up the emulated PC and the
// signal it receives; the teletext program itself takes no options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board_placement.h"

namespace host {

// Exit status for a bad command line (one line of explanation on stderr).
inline constexpr int kUsageError = 2;

struct LaunchOptions {
  bool help = false;
  bool version = false;

  // Signal: a name broadcast::OpenSource knows ("demo", "t42:FILE", ...).
  std::string source = "demo";
  bool loop = false;  // start a recording again at its end
  // How the signal's lines reach the decoder: "even" (as they go on the
  // air) or "bursty[:SEED]" (see broadcast::ParseLineDelivery).
  std::string delivery = "even";
  std::string board_text = "lpt2";
  board::BoardPlacement board;

  // Empty: the default home folder (see DefaultHomeFolder).
  std::string home;
  // "de" or "en"; empty: from the host locale.
  std::string lang;
  // Spool file or "|command"; empty: lpt1.prn in the home folder.
  std::string printer;
  std::optional<uint32_t> free_memory;

  bool headless = false;
  std::string script;
  std::string png;  // screenshot at the end of the run

  // Record the signal instead of running the program.
  std::string record;
  std::optional<double> seconds;
};

// Fills `options` from the arguments (without the program name). False with
// one line of explanation in `error` for an unknown option, a missing or bad
// value, or options that do not go together.
bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& options,
                        std::string& error);

// The text of --help.
std::string LaunchUsage();

}  // namespace host
