#include "host/launcher_options.h"

#include <charconv>
#include <cmath>

#include "broadcast/line_delivery.h"
#include "broadcast/signal_source.h"

namespace host {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ParseCount(const std::string& text, uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool ParsePositiveSeconds(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value) && value > 0;
}

}  // namespace

std::string LaunchUsage() {
  return "Usage: miralux [options]\n"
         "       miralux export [options] OUT\n"
         "       miralux search [options] REGEX\n"
         "\n"
         "Runs the Miralux teletext decoder program on an emulated PC with a decoder\n"
         "board that receives a teletext signal. The options set up that PC and the\n"
         "signal; the program itself is set up in its own setup dialog. The commands\n"
         "export and search work on the pages it has saved (see miralux export --help\n"
         "and miralux search --help).\n"
         "\n"
         "Signal and board:\n"
         "  --source NAME        demo (default), demo2, demo3, none, or a signal:\n"
         "                       t42:FILE, ts:FILE[:PID], raw:FILE[:FORMAT] (recordings);\n"
         "                       ts:-[:PID], ts:FIFO[:PID], http(s)://URL[#PID],\n"
         "                       udp://[@]ADDR:PORT[:PID], dvb:ADAPTER[:DEMUX]:PID,\n"
         "                       vbi:DEVICE (live, in wall time, headless too)\n"
         "  --loop               start a recording again when it ends (not live signals)\n"
         "  --delivery even|bursty[:SEED]\n"
         "                       how the lines reach the decoder: as they go on the air\n"
         "                       (default), or late and in seeded random bursts of up to\n"
         "                       a few hundred, as from a live stream's buffers\n"
         "  --board PLACE        where the board sits: lpt2 (default), lpt1, lpt3,\n"
         "                       elv[:PORT], qz[:PORT], port[:SDAOUT,SCLOUT,SDAIN], none\n"
         "PC:\n"
         "  --home DIR           drive C: and the program's folder (default: miralux in\n"
         "                       $XDG_DATA_HOME or ~/.local/share, made on first use;\n"
         "                       headless: a temporary folder, removed at the end)\n"
         "  --lang de|en         language of the program's texts (default: from the\n"
         "                       locale, German for de_*, otherwise English)\n"
         "  --printer TARGET     where LPT1 prints: a file, or '|COMMAND' to pipe each\n"
         "                       job to a command, whose messages go to lpt1.log in the\n"
         "                       home folder (default: lpt1.prn in the home folder)\n"
         "  --free-memory BYTES  conventional memory left for the program (default 430080)\n"
         "Running:\n"
         "  --headless --script FILE\n"
         "                       run without a terminal, in virtual time, driven by a\n"
         "                       script: wait SECONDS, wait-for \"TEXT\" [SECONDS],\n"
         "                       type CHARS, key NAME..., screen [FILE], png FILE,\n"
         "                       tune SOURCE, silence; # starts a comment\n"
         "  --png FILE           write a picture of the screen at the end of the run\n"
         "  --record FILE --seconds N\n"
         "                       write N seconds of the signal to FILE as T42 packets\n"
         "                       and exit, without running the program (a live signal:\n"
         "                       N seconds of wall time)\n"
         "  --help, --version\n"
         "\n"
         "Exit status: the program's own (0 after quitting, 1 for a missing file or too\n"
         "little memory), 2 for a bad command line or script, 3 when a script's wait-for\n"
         "timed out, 4 when a script ended while the program was still running.\n";
}

bool ParseLaunchOptions(const std::vector<std::string>& args, LaunchOptions& options,
                        std::string& error) {
  error.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options with a value take it from "--opt=value" or from the next word.
    std::string name = a, value;
    bool has_value = false;
    if (StartsWith(a, "--")) {
      size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        has_value = true;
      }
    }
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto flag = [&](bool& target) -> bool {
      if (has_value) {
        error = "option " + name + " takes no value";
        return false;
      }
      target = true;
      return true;
    };

    if (name == "--help" || name == "-h") {
      if (!flag(options.help)) return false;
    } else if (name == "--version") {
      if (!flag(options.version)) return false;
    } else if (name == "--loop") {
      if (!flag(options.loop)) return false;
    } else if (name == "--headless") {
      if (!flag(options.headless)) return false;
    } else if (name == "--source") {
      if (!take_value()) return false;
      if (!broadcast::CheckSignalName(value, &error)) return false;
      options.source = value;
    } else if (name == "--delivery") {
      if (!take_value()) return false;
      std::unique_ptr<broadcast::LineDelivery> ignored;
      std::string why;
      if (!broadcast::ParseLineDelivery(value, ignored, &why)) {
        error = "bad --delivery: " + why;
        return false;
      }
      options.delivery = value;
    } else if (name == "--board") {
      if (!take_value()) return false;
      std::string why;
      if (!board::ParseBoardPlacement(value, options.board, why)) {
        error = "bad --board \"" + value + "\": " + why;
        return false;
      }
      options.board_text = value;
    } else if (name == "--home") {
      if (!take_value()) return false;
      if (value.empty()) {
        error = "--home needs a folder";
        return false;
      }
      options.home = value;
    } else if (name == "--lang") {
      if (!take_value()) return false;
      if (value != "de" && value != "en") {
        error = "unknown language \"" + value + "\" (use de or en)";
        return false;
      }
      options.lang = value;
    } else if (name == "--printer") {
      if (!take_value()) return false;
      if (value.empty() || value == "|") {
        error = "--printer needs a file or '|COMMAND'";
        return false;
      }
      options.printer = value;
    } else if (name == "--free-memory") {
      if (!take_value()) return false;
      uint64_t bytes = 0;
      // The program runs below 640 KB, in real mode.
      if (!ParseCount(value, bytes) || bytes > 640 * 1024) {
        error = "--free-memory needs a number of bytes from 0 to 655360, not \"" + value + "\"";
        return false;
      }
      options.free_memory = static_cast<uint32_t>(bytes);
    } else if (name == "--script" || name == "--png" || name == "--record") {
      if (!take_value()) return false;
      if (value.empty()) {
        error = name + " needs a file name";
        return false;
      }
      (name == "--script" ? options.script
       : name == "--png"  ? options.png
                          : options.record) = value;
    } else if (name == "--seconds") {
      if (!take_value()) return false;
      double s = 0;
      if (!ParsePositiveSeconds(value, s)) {
        error = "--seconds needs a positive number, not \"" + value + "\"";
        return false;
      }
      options.seconds = s;
    } else {
      error = "unknown option \"" + a + "\" (see miralux --help)";
      return false;
    }
  }

  if (options.help || options.version) return true;
  if (!options.record.empty() && !options.seconds) {
    error = "--record needs --seconds N";
    return false;
  }
  if (options.seconds && options.record.empty()) {
    error = "--seconds goes with --record FILE";
    return false;
  }
  if (!options.record.empty() && (options.headless || !options.script.empty())) {
    error = "--record runs no program; leave out --headless and --script";
    return false;
  }
  if (options.headless && options.script.empty()) {
    error = "--headless needs --script FILE";
    return false;
  }
  if (!options.script.empty() && !options.headless) {
    error = "--script runs only with --headless";
    return false;
  }
  return true;
}

}  // namespace host
