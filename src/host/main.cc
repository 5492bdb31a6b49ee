// The launcher. For now it runs headless only, with a stand-in program that
// echoes keys, until the teletext program is wired in.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "host/headless.h"
#include "host/headless_stand_in.h"
#include "host/script.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;

void PrintHelp(std::ostream& out) {
  out << "Usage: miralux --headless --script FILE [--home DIR]\n"
         "       miralux --help | --version\n"
         "\n"
         "  --headless      run without a terminal, in virtual time, driven by a script\n"
         "  --script FILE   the script: wait SECONDS, wait-for \"TEXT\" [SECONDS],\n"
         "                  type CHARS, key NAME, screen [FILE]; # starts a comment\n"
         "  --home DIR      the folder drive C: maps to (default: a temporary folder,\n"
         "                  removed at the end)\n"
         "\n"
         "This build runs a stand-in program that shows a line of text and echoes\n"
         "typed keys (Esc ends it); the teletext program comes later.\n"
         "Exit status: 0 at the end of the script, the program's own code when it\n"
         "ended by itself, 2 for a bad command line or script, 3 when wait-for\n"
         "timed out.\n";
}

// Resource folders of the data tree (language set, then common files).
std::vector<fs::path> ResourceDirs() {
  std::vector<fs::path> dirs;
  for (const char* base : {MIRALUX_BUILD_DATA_DIR, MIRALUX_INSTALL_DATA_DIR}) {
    std::error_code ec;
    if (!fs::is_directory(base, ec)) continue;
    for (const char* sub : {"de", "common"})
      if (fs::is_directory(fs::path(base) / sub, ec)) dirs.push_back(fs::path(base) / sub);
    break;
  }
  return dirs;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool headless = false;
  std::string script, home;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      PrintHelp(std::cout);
      return 0;
    }
    if (a == "--version") {
      std::cout << "miralux " << MIRALUX_VERSION << "\n";
      return 0;
    }
    if (a == "--headless") {
      headless = true;
    } else if ((a == "--script" || a == "--home") && i + 1 < args.size()) {
      (a == "--script" ? script : home) = args[++i];
    } else {
      std::cerr << "miralux: unknown or incomplete option: " << a << "\n";
      PrintHelp(std::cerr);
      return kUsageError;
    }
  }
  if (!headless || script.empty()) {
    std::cerr << "miralux: this build runs only with --headless --script FILE\n";
    return kUsageError;
  }

  bool temporary_home = home.empty();
  if (temporary_home) {
    std::string tmpl = (fs::temp_directory_path() / "miralux-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::cerr << "miralux: cannot create a temporary folder\n";
      return 1;
    }
    home = tmpl;
  } else {
    std::error_code ec;
    if (!fs::is_directory(home, ec)) {
      std::cerr << "miralux: no such folder: " << home << "\n";
      return kUsageError;
    }
  }

  pc::MachineConfig config;
  config.home = home;
  config.resource_dirs = ResourceDirs();
  int status;
  {
    host::HeadlessSession session(config, host::StandInProgram);
    host::ScriptRunner runner;
    status = runner.RunFile(session, script, std::cout, std::cerr);
  }
  if (temporary_home) {
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  return status;
}
