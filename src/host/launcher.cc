#include "host/launcher.h"

#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <system_error>

#include "broadcast/hamming.h"
#include "broadcast/signal_source.h"
#include "host/headless.h"
#include "host/launcher_home.h"
#include "host/launcher_terminal.h"
#include "host/png_screenshot.h"
#include "host/png_script.h"
#include "host/screen_frame.h"
#include "host/script.h"

namespace host {

namespace fs = std::filesystem;

namespace {

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : p;
}

double LocalTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void RegisterRigCommands(ScriptRunner& runner, RigSlot& slot) {
  runner.Register(
      "tune", 1, 2,
      [&slot](ScriptRunner::Context& c, const ScriptLine& line) {
        if (!slot.rig) return -1;  // the program has ended
        std::string error;
        bool loop = line.args.size() > 1 && line.args[1] == "loop";
        if (!slot.rig->Tune(line.args[0], loop, error)) {
          c.err << c.where << ": " << error << "\n";
          return kUsageError;
        }
        return -1;
      },
      [](const ScriptLine& line) -> std::string {
        if (line.args.size() > 1 && line.args[1] != "loop")
          return "tune takes a signal name and optionally \"loop\"";
        std::string error;
        return CheckSignal(line.args[0], error) ? "" : error;
      });
  runner.Register("silence", 0, 0, [&slot](ScriptRunner::Context&, const ScriptLine&) {
    if (slot.rig) slot.rig->Silence();
    return -1;
  });
}

int RunHeadless(const LaunchOptions& options, pc::MachineConfig config,
                const ProgramFunction& program, std::ostream& out, std::ostream& err) {
  RigSlot slot;
  ScriptRunner runner;
  RegisterPngCommand(runner);
  RegisterRigCommands(runner, slot);
  HeadlessSession session(std::move(config),
                          WithSignal(options.board, options.source, options.loop, slot, program));
  session.SetCharacterMap(LoadedFontCharacterMap());
  int status = runner.RunFile(session, options.script, out, err);
  if (!options.png.empty()) {
    std::string error;
    if (!WritePng(session.machine(), options.png, &error)) err << "miralux: " << error << "\n";
  }
  return status;
}

int RunTerminal(const LaunchOptions& options, pc::MachineConfig config,
                const ProgramFunction& program, std::ostream& err) {
  config.time_mode = pc::TimeMode::kWall;
  config.start_time_of_day = LocalTimeOfDay();
  pc::Machine machine(std::move(config));
  std::string error;
  auto front = OpenTerminalFrontEnd(machine, error);
  if (!front) {
    err << (error.rfind("miralux:", 0) == 0 ? "" : "miralux: ") << error << "\n";
    return 1;
  }
  int status;
  {
    SignalRig rig(machine, options.board);
    rig.Tune(options.source, options.loop, error);
    try {
      status = program(machine);
    } catch (const pc::Terminated& t) {
      status = t.code;
    }
  }
  front->Restore();
  if (!options.png.empty() && !WritePng(machine, options.png, &error))
    err << "miralux: " << error << "\n";
  machine.SetHost(nullptr);
  return status;
}

class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool Make(std::string& error) {
    std::string pattern = (fs::temp_directory_path() / "miralux-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = "cannot create a temporary folder";
      return false;
    }
    path_ = pattern;
    return true;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

int Record(const LaunchOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  long packets = broadcast::RecordSignal(options.source, options.record, *options.seconds,
                                         12 * 3600.0, &error);
  if (packets < 0) {
    err << "miralux: " << error << "\n";
    return 1;
  }
  out << packets << " packets written to " << options.record << "\n";
  return 0;
}

}  // namespace

ProgramFunction WithSignal(const board::BoardPlacement& placement, const std::string& source,
                           bool loop, RigSlot& slot, ProgramFunction program) {
  return [placement, source, loop, &slot, program](pc::Machine& machine) {
    SignalRig rig(machine, placement);
    std::string error;
    rig.Tune(source, loop, error);
    slot.rig = &rig;
    struct Unplug {
      RigSlot& slot;
      ~Unplug() { slot.rig = nullptr; }
    } unplug{slot};
    return program(machine);
  };
}

SignalRig::SignalRig(pc::Machine& machine, const board::BoardPlacement& placement)
    : machine_(machine), board_(machine, placement) {}

bool SignalRig::Tune(const std::string& name, bool loop, std::string& error) {
  pc::Machine* m = &machine_;
  broadcast::DemoOptions demo;
  if (machine_.config().time_mode == pc::TimeMode::kWall) {
    // The demo stations' headers show today's date beside the real time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    demo.year = local.tm_year + 1900;
    demo.month = local.tm_mon + 1;
    demo.day = local.tm_mday;
  }
  auto source = broadcast::OpenSource(
      name, [m] { return m->TimeOfDaySeconds(); }, &error, nullptr, demo);
  if (!source && !error.empty()) return false;
  board_.transmitter().Tune(std::move(source), loop, machine_.NowMicros());
  return true;
}

void SignalRig::Silence() { board_.transmitter().Silence(machine_.NowMicros()); }

bool CheckSignal(const std::string& name, std::string& error) {
  auto source = broadcast::OpenSource(
      name, [] { return 12 * 3600.0; }, &error);
  if (!source && !error.empty()) {
    error = "signal " + name + ": " + error;
    return false;
  }
  if (!source || !broadcast::IsRecordedSignal(name)) return true;
  // A recording must look like teletext: in a real one almost every packet
  // address is made of two exact Hamming code words, in other data few are.
  int packets = 0, addressed = 0;
  broadcast::Packet packet;
  while (packets < 500 && source->Next(packet)) {
    ++packets;
    if (broadcast::Hamming84IsCodeWord(packet[0]) && broadcast::Hamming84IsCodeWord(packet[1]))
      ++addressed;
  }
  if (packets == 0) {
    error = "signal " + name + ": the recording holds no teletext packets";
    return false;
  }
  if (addressed * 2 < packets) {
    error = "signal " + name + ": not a teletext recording (packet addresses do not decode)";
    return false;
  }
  return true;
}

int RunLauncher(const std::vector<std::string>& args, const ProgramFunction& program,
                std::ostream& out, std::ostream& err) {
  LaunchOptions options;
  std::string error;
  if (!ParseLaunchOptions(args, options, error)) {
    err << "miralux: " << error << "\n";
    return kUsageError;
  }
  if (options.help) {
    out << LaunchUsage();
    return 0;
  }
  if (options.version) {
    out << "miralux " << MIRALUX_VERSION << "\n";
    return 0;
  }
  if (!CheckSignal(options.source, error)) {
    err << "miralux: " << error << "\n";
    return kUsageError;
  }
  if (!options.record.empty()) return Record(options, out, err);

  if (!options.headless && !TerminalFrontEndAvailable()) {
    err << TerminalFrontEndUnavailableMessage();
    return 1;
  }

  // A headless run without --home works in a temporary folder, so scripts
  // and tests never touch the user's own pages and settings.
  TemporaryFolder temporary;
  fs::path home;
  if (!options.home.empty()) {
    home = options.home;
  } else if (options.headless) {
    if (!temporary.Make(error)) {
      err << "miralux: " << error << "\n";
      return 1;
    }
    home = temporary.path();
  } else {
    home = DefaultHomeFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  }
  if (home.empty()) {
    err << "miralux: no home folder: set HOME or use --home DIR\n";
    return kUsageError;
  }
  if (!PrepareHome(home, error)) {
    err << "miralux: " << error << "\n";
    return options.home.empty() ? 1 : kUsageError;
  }
  fs::path data = FindDataDir(ExecutablePath(), {MIRALUX_BUILD_DATA_DIR, MIRALUX_INSTALL_DATA_DIR});
  if (data.empty()) {
    err << "miralux: cannot find the program's data (share/miralux beside or above the binary)\n";
    return 1;
  }
  std::string lang = !options.lang.empty()
                         ? options.lang
                         : LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                              std::getenv("LANG"));

  pc::MachineConfig config;
  config.home = home;
  config.resource_dirs = ResourceDirsFor(data, lang);
  if (options.free_memory) config.free_memory = *options.free_memory;
  config.printer = options.printer;

  if (options.headless) return RunHeadless(options, std::move(config), program, out, err);
  return RunTerminal(options, std::move(config), program, err);
}

}  // namespace host
