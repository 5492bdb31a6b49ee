// Background acquisition of the whole program, headless in virtual time on
// the demo service with no keys: the CPU it costs per virtual minute, and
// how long it takes until every page of the service has its page file.
//
// MIRALUX_BENCH_ACQUISITION_SECONDS sets the virtual run time (600 unless
// given; the suite's quick pass uses less).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_home.h"
#include "broadcast/demo_plan.h"
#include "host/demo_page_files.h"
#include "host/headless.h"

namespace {

namespace fs = std::filesystem;

void BM_AcquisitionOnDemoService(benchmark::State& state) {
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_ACQUISITION_SECONDS", 600);
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo);
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome("acquisition-bench");
    if (home.empty()) {
      state.SkipWithError("cannot prepare a home folder");
      return;
    }
    double all_pages_at = -1;
    const double cpu_before = bench::ProcessCpuSeconds();
    {
      bench::DemoRun run(home);
      host::HeadlessSession& session = run.session();
      for (int second = 0; second < run_seconds && !session.finished(); ++second) {
        session.Wait(1);
        // Looking at the files costs a little host time; it stops once all
        // are there.
        if (all_pages_at < 0 && host::MissingDemoPageFiles(home, plan).empty())
          all_pages_at = session.Seconds();
      }
      if (session.finished()) state.SkipWithError("the program ended early");
    }
    const double cpu = bench::ProcessCpuSeconds() - cpu_before;
    state.SetIterationTime(cpu);
    state.counters["virtual_s"] = run_seconds;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_s_per_10_virtual_min"] = cpu * 600.0 / run_seconds;
    state.counters["times_real_time"] = run_seconds / cpu;
    // -1: not every page had its file within the run.
    state.counters["virtual_s_until_all_page_files"] = all_pages_at;
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}
BENCHMARK(BM_AcquisitionOnDemoService)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
