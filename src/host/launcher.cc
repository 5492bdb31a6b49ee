#include "host/launcher.h"

#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>

#include "broadcast/hamming.h"
#include "broadcast/line_delivery.h"
#include "broadcast/signal_source.h"
#include "host/headless.h"
#include "host/launcher_exit.h"
#include "host/launcher_home.h"
#include "host/launcher_paths.h"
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

// Whether the script tunes to a live signal: the run then keeps wall time.
bool ScriptTunesLive(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    std::vector<std::string> words;
    std::string ignored;
    if (SplitScriptWords(text, &words, &ignored) && words.size() >= 2 && words[0] == "tune" &&
        broadcast::IsLiveSignal(words[1]))
      return true;
  }
  return false;
}

// The line delivery of a run, on the board before its first tune (the name
// was checked with the command line).
void SetDelivery(SignalRig& rig, const RunSignal& signal) {
  std::unique_ptr<broadcast::LineDelivery> delivery;
  if (broadcast::ParseLineDelivery(signal.delivery, delivery, nullptr))
    rig.board().transmitter().SetLineDelivery(std::move(delivery));
}

int RunHeadless(const LaunchOptions& options, std::shared_ptr<RunSignal> signal,
                pc::MachineConfig config, const ProgramFunction& program, std::ostream& out,
                std::ostream& err) {
  RigSlot slot;
  ScriptRunner runner;
  RegisterPngCommand(runner);
  RegisterRigCommands(runner, slot);
  // A live signal comes in wall time, and so the machine must run.
  if (signal->live || ScriptTunesLive(options.script)) config.time_mode = pc::TimeMode::kWall;
  HeadlessSession session(std::move(config),
                          WithRunSignal(options.board, std::move(signal), slot, program));
  session.SetCharacterMap(LoadedFontCharacterMap());
  int status = runner.RunFile(session, options.script, out, err);
  err << ExitExplanation(status, session.machine().heap(), options.free_memory);
  if (!options.png.empty()) {
    std::string error;
    if (!WritePng(session.machine(), options.png, &error)) err << "miralux: " << error << "\n";
  }
  return status;
}

int RunTerminal(const LaunchOptions& options, std::shared_ptr<RunSignal> signal,
                pc::MachineConfig config, const ProgramFunction& program, std::ostream& err) {
  config.time_mode = pc::TimeMode::kWall;
  config.start_time_of_day = LocalTimeOfDay();
  // Nothing but the program's own pauses stands between launch and its
  // first page; a live signal, though, cannot be taken in ahead of time.
  config.unpaced_start = !signal->live;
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
    SetDelivery(rig, *signal);
    if (signal->live)
      rig.Tune(std::move(signal->live), false);
    else
      rig.Tune(signal->name, signal->loop, error);
    // While the program idles the front end sleeps until the board has news.
    auto* sleeper = dynamic_cast<pc::IdleSleeper*>(front.get());
    if (sleeper) sleeper->SetIdleWatch(&rig.board().idle_watch());
    try {
      status = program(machine);
    } catch (const pc::Terminated& t) {
      status = t.code;
    }
    if (sleeper) sleeper->SetIdleWatch(nullptr);
  }
  // A fatal end leaves its message on the screen, which a PC's console
  // would go on showing; the terminal's screen is gone, so it goes to
  // standard error. A normal end has cleared the screen.
  const std::string left_on_screen = TextLeftOnScreen(machine);
  front->Restore();
  err << left_on_screen;
  err << ExitExplanation(status, machine.heap(), options.free_memory);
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

int Record(const LaunchOptions& options, broadcast::PacketSource* live, std::ostream& out,
           std::ostream& err) {
  std::string error;
  long packets = live != nullptr
                     ? broadcast::RecordT42(*live, options.record, *options.seconds, &error)
                     : broadcast::RecordSignal(options.source, options.record, *options.seconds,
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
  auto signal = std::make_shared<RunSignal>();
  signal->name = source;
  signal->loop = loop;
  return WithRunSignal(placement, std::move(signal), slot, std::move(program));
}

ProgramFunction WithRunSignal(const board::BoardPlacement& placement,
                              std::shared_ptr<RunSignal> signal, RigSlot& slot,
                              ProgramFunction program) {
  return [placement, signal, &slot, program](pc::Machine& machine) {
    SignalRig rig(machine, placement);
    SetDelivery(rig, *signal);
    if (signal->live) {
      rig.Tune(std::move(signal->live), false);
    } else {
      std::string error;
      rig.Tune(signal->name, signal->loop, error);
    }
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

void SignalRig::Tune(std::unique_ptr<broadcast::PacketSource> source, bool loop) {
  board_.transmitter().Tune(std::move(source), loop, machine_.NowMicros());
}

void SignalRig::Silence() { board_.transmitter().Silence(machine_.NowMicros()); }

bool CheckSignal(const std::string& name, std::string& error) {
  if (broadcast::IsLiveSignal(name)) {
    if (broadcast::CheckSignalName(name, &error)) return true;
    error = "signal " + name + ": " + error;
    return false;
  }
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
  auto signal = std::make_shared<RunSignal>();
  signal->name = options.source;
  signal->loop = options.loop;
  signal->delivery = options.delivery;
  if (broadcast::IsLiveSignal(options.source)) {
    if (options.loop) {
      err << "miralux: --loop cannot be used with " << options.source
          << ": a live signal cannot start again\n";
      return kUsageError;
    }
    signal->live = broadcast::OpenSource(
        options.source, [] { return LocalTimeOfDay(); }, &error);
    if (!signal->live) {
      err << "miralux: signal " << options.source << ": " << error << "\n";
      return kUsageError;
    }
  } else if (!CheckSignal(options.source, error)) {
    err << "miralux: " << error << "\n";
    return kUsageError;
  }
  if ((!options.script.empty() && !CheckScriptFile(options.script, error)) ||
      (!options.png.empty() && !CheckOutputFile("--png", options.png, error))) {
    err << "miralux: " << error << "\n";
    return kUsageError;
  }
  if (!options.record.empty()) return Record(options, signal->live.get(), out, err);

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

  if (options.headless)
    return RunHeadless(options, std::move(signal), std::move(config), program, out, err);
  return RunTerminal(options, std::move(signal), std::move(config), program, err);
}

}  // namespace host
