// The program as a user runs it: the launcher in a terminal (a pseudo-
// terminal here), in wall-clock time on the demo signal. Measures the wall
// time from launch until page 100 is on the screen when its page file
// exists, and the CPU the whole process uses while idle on that page (the
// background collection goes on meanwhile, as it does for a user).
//
// At start the station is not known yet, and with it the name of the page
// file: page 100 comes from the signal, after the decoder's start-up pauses.
//
// MIRALUX_BENCH_IDLE_SECONDS sets the idle time (30 unless given).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_home.h"
#include "host/headless.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Lets the program collect page 100 in virtual time, as the home of a user
// who has run Miralux before holds it.
bool SavePage100(const fs::path& home) {
  bench::DemoRun run(home);
  host::HeadlessSession& session = run.session();
  for (int second = 0; second < 120 && !session.finished(); ++second) {
    session.Wait(1);
    if (fs::exists(home / "TELE1" / "MIRA00.vtx")) return true;
  }
  return false;
}

// User plus system CPU seconds of a child process so far.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The launcher on a pseudo-terminal of 80 x 25, its output read (and kept)
// as it comes so that it never blocks on a full terminal.
class TerminalRun {
 public:
  explicit TerminalRun(const fs::path& home) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      const std::string home_arg = home.string();
      execl(MIRALUX_BINARY, MIRALUX_BINARY, "--home", home_arg.c_str(), "--source", "demo",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) Read(20);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads what the program writes for up to `ms` milliseconds.
  void Read(int ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<size_t>(n));
  }
  bool Shown(const std::string& text) const { return output_.find(text) != std::string::npos; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

void BM_TerminalStartAndIdle(benchmark::State& state) {
  const int idle_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_IDLE_SECONDS", 30);
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome("terminal-bench");
    if (home.empty() || !SavePage100(home)) {
      state.SkipWithError("page 100 was not saved");
      return;
    }
    double to_page = -1;
    double idle_cpu = -1;
    {
      TerminalRun run(home);
      if (!run.started()) {
        state.SkipWithError("no pseudo-terminal");
        return;
      }
      // Page 100 of the demo station greets with its welcome line.
      const auto start = Clock::now();
      const auto limit = start + std::chrono::seconds(20);
      while (!run.Shown("Willkommen") && Clock::now() < limit) run.Read(10);
      if (!run.Shown("Willkommen")) {
        state.SkipWithError("page 100 did not show within 20 s");
        return;
      }
      to_page = std::chrono::duration<double>(Clock::now() - start).count();
      // Idle on the page, the header clock running.
      const double cpu_before = ProcessCpuSeconds(run.pid());
      const auto idle_end = Clock::now() + std::chrono::seconds(idle_seconds);
      while (Clock::now() < idle_end) run.Read(100);
      idle_cpu = ProcessCpuSeconds(run.pid()) - cpu_before;
    }
    state.SetIterationTime(to_page);
    state.counters["launch_to_page100_s"] = to_page;
    state.counters["idle_s"] = idle_seconds;
    state.counters["idle_cpu_percent"] = 100.0 * idle_cpu / idle_seconds;
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}
BENCHMARK(BM_TerminalStartAndIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
