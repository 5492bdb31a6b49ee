// The whole program headless in virtual time, no keys, on each kind of
// signal: virtual seconds per CPU second (how much faster than real time a
// test, a benchmark or a batch job runs), and the resident memory of a long
// run sampled as it goes, to show that it does not grow with time.
//
// MIRALUX_BENCH_SPEED_SECONDS sets the virtual run time of the speed runs
// (300 unless given); MIRALUX_BENCH_LONG_RUN_SECONDS the length of the
// memory run (a day unless given), sampled 24 times. The suite's quick pass
// sets short ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_home.h"
#include "host/headless.h"
#include "host/launcher.h"

namespace {

namespace fs = std::filesystem;

// Resident and peak resident memory of this process, in megabytes.
double StatusMegabytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  }
  return -1;
}

struct Signal {
  const char* name;
  std::string source;
  bool loop;
};

const Signal kSignals[] = {
    {"demo", "demo", false},
    {"demo3", "demo3", false},
    {"televideo", "t42:" MIRALUX_SHARED_DATA_DIR "/televideo/televideo-pid576.t42", true},
};

void BM_HeadlessSpeed(benchmark::State& state) {
  const Signal& signal = kSignals[state.range(0)];
  state.SetLabel(signal.name);
  std::string error;
  if (!host::CheckSignal(signal.source, error)) {
    state.SkipWithError(("no signal " + std::string(signal.name) + ": " + error).c_str());
    return;
  }
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_SPEED_SECONDS", 300);
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome(std::string("speed-bench-") + signal.name);
    if (home.empty()) {
      state.SkipWithError("cannot prepare a home folder");
      return;
    }
    const double cpu_before = bench::ProcessCpuSeconds();
    {
      bench::SignalRun run(home, signal.source, signal.loop);
      run.session().Wait(run_seconds);
      if (run.session().finished()) state.SkipWithError("the program ended early");
      state.counters["port_accesses_per_virtual_s"] =
          static_cast<double>(run.session().machine().ports().accesses()) / run_seconds;
    }
    const double cpu = bench::ProcessCpuSeconds() - cpu_before;
    state.SetIterationTime(cpu);
    state.counters["virtual_s"] = run_seconds;
    state.counters["cpu_s"] = cpu;
    state.counters["times_real_time"] = run_seconds / cpu;
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}
BENCHMARK(BM_HeadlessSpeed)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_LongRunMemory(benchmark::State& state) {
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_LONG_RUN_SECONDS", 86'400);
  constexpr int kSamples = 24;  // hourly in a day's run
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome("memory-bench");
    if (home.empty()) {
      state.SkipWithError("cannot prepare a home folder");
      return;
    }
    double first = -1, smallest = 1e9, largest = 0;
    const double cpu_before = bench::ProcessCpuSeconds();
    {
      bench::SignalRun run(home, "demo", false);
      for (int sample = 1; sample <= kSamples && !run.session().finished(); ++sample) {
        run.session().Wait(static_cast<double>(run_seconds) / kSamples);
        const double rss = StatusMegabytes("VmRSS");
        if (sample == 1) first = rss;
        // From the second sample on the program's stores are full: what
        // comes after must not grow.
        if (sample >= 2) {
          smallest = std::min(smallest, rss);
          largest = std::max(largest, rss);
        }
      }
      if (run.session().finished()) state.SkipWithError("the program ended early");
    }
    const double cpu = bench::ProcessCpuSeconds() - cpu_before;
    state.SetIterationTime(cpu);
    state.counters["virtual_h"] = run_seconds / 3600.0;
    state.counters["rss_first_sample_MB"] = first;
    state.counters["rss_min_later_MB"] = smallest;
    state.counters["rss_max_later_MB"] = largest;
    // The whole process's peak: run this benchmark alone for the program's.
    state.counters["peak_rss_MB"] = StatusMegabytes("VmHWM");
    state.counters["times_real_time"] = run_seconds / cpu;
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}
BENCHMARK(BM_LongRunMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
