// Fast collection against the physical limit: the whole program headless in
// virtual time, with no keys, on the demo stations, a real recording and
// the large fixtures (two UK-style services and one of 400 pages), in both
// collection modes. For each run: the time until 90 % of the pages, and
// until every page, have a complete page file (every subpage the signal
// carries, each one whole transmission as a reference receiver that sees
// every packet has it), as a ratio to the time at which the signal had
// carried them all completely once (the transmission limit, `_x_limit`),
// and as a ratio to the bus floor, which adds the decoder's start-up pauses
// and one read per subpage over the one bus (`_x_floor`; see
// broadcast::MeasureBusFloor). Neither can be beaten; the bar is 2x the
// floor.
// MIRALUX_BENCH_FAST_TRACE lists, page by page, when the signal and when
// the page file had it complete.
//
// MIRALUX_BENCH_FAST_SECONDS sets the longest run in virtual seconds (300
// unless given; the suite's quick pass uses less). A counter of -1 means the
// run ended before that many page files were complete.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_home.h"
#include "broadcast/demo_plan.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/transmission_limit.h"
#include "host/bus_costs.h"
#include "program/acquisition/acquisition_state.h"
#include "program/acquisition/page_store.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLimitSeconds = 300;

struct Service {
  std::string signal;
  // Which pages count (the demo: those TOP lists for fetching).
  broadcast::PageFilter filter;
};

// Starts a recording again at its end, as the transmitter loops it.
Service DemoService(broadcast::DemoStation which) {
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(which);
  std::vector<bool> fetched(0x900, false);
  for (const broadcast::DemoPage& page : plan.pages) {
    fetched[page.number] = !page.top_table && (miralux::IsSinglePageKind(page.top_kind) ||
                                               miralux::IsMultiPageKind(page.top_kind));
  }
  return {broadcast::DemoSignalName(which),
          [fetched](uint16_t page) { return page < fetched.size() && fetched[page]; }};
}

bool MeasureLimit(const Service& service, broadcast::TransmissionLimit& limit) {
  std::string error;
  return broadcast::MeasureSignalLimit(service.signal, kLimitSeconds, limit, &error,
                                       service.filter) &&
         !limit.complete.empty();
}

// The decimal subpage number the limit files a subcode under.
uint16_t SubpageOf(uint16_t subcode) {
  return static_cast<uint16_t>((subcode & 0x0F) + 10 * ((subcode >> 4) & 7) +
                               100 * ((subcode >> 7) & 0x0F) + 1000 * ((subcode >> 11) & 3));
}

// The page file holds every subpage the signal carried for the page, each
// one whole transmission of it (in any record: the file keeps its subpages
// in order of subcode).
bool PageFileComplete(const std::vector<std::string>& files, uint16_t page,
                      const std::set<uint16_t>& subpages,
                      const broadcast::ReferenceReceiver& reference) {
  std::set<uint16_t> whole;
  for (const std::string& bytes : files) {
    for (size_t at = 0; at + miralux::kPageImageSize <= bytes.size();
         at += miralux::kPageImageSize) {
      const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
      const uint16_t subcode = bench::RecordSubcode(record);
      if (reference.IsWholeTransmission(page, subcode, record + 40))
        whole.insert(SubpageOf(subcode));
    }
  }
  return std::includes(whole.begin(), whole.end(), subpages.begin(), subpages.end());
}

void RunService(benchmark::State& state, const Service& service, bool fast) {
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_FAST_SECONDS", 300);
  const bool trace = std::getenv("MIRALUX_BENCH_FAST_TRACE") != nullptr;
  broadcast::TransmissionLimit limit;
  if (!MeasureLimit(service, limit)) {
    state.SkipWithError(("cannot follow the signal " + service.signal).c_str());
    return;
  }
  broadcast::BusCosts costs;
  std::string error;
  if (!host::MeasureBusCosts(costs, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const broadcast::BusFloor floor = broadcast::MeasureBusFloor(limit, costs);
  const size_t pages = limit.complete.size();
  const size_t ninety = (pages * 9 + 9) / 10;
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome(
        "fast-bench", [fast](miralux::Settings& s) { s.FastCollection = fast; });
    if (home.empty()) {
      state.SkipWithError("cannot prepare a home folder");
      return;
    }
    double all_at = -1, ninety_at = -1;
    size_t complete = 0;
    std::map<uint16_t, double> completed_at;
    {
      bench::TappedRun run(home, service.signal);
      if (!run.tuned()) {
        state.SkipWithError(("cannot open " + service.signal + ": " + run.error()).c_str());
        return;
      }
      host::HeadlessSession& session = run.session();
      for (int tenth = 0; tenth < run_seconds * 10 && !session.finished() && all_at < 0; ++tenth) {
        session.Wait(0.1);
        const auto files = bench::SavedPageFiles(home);
        complete = 0;
        for (const auto& [page, times] : limit.complete) {
          const auto it = files.find(page);
          if (it != files.end() &&
              PageFileComplete(it->second, page, limit.Subpages(page), run.reference())) {
            ++complete;
            completed_at.emplace(page, session.Seconds());
          }
        }
        if (ninety_at < 0 && complete >= ninety) ninety_at = session.Seconds();
        if (complete == pages) all_at = session.Seconds();
      }
      if (session.finished()) state.SkipWithError("the program ended early");
    }
    if (trace) {
      // Page, when the signal had it complete, when its file was.
      for (const auto& [page, times] : limit.complete) {
        double sent = 0;
        for (const auto& [subpage, at] : times) sent = std::max(sent, at);
        const auto it = completed_at.find(page);
        std::fprintf(stderr, "%s %03X subpages %zu sent %.2f filed %.2f\n", service.signal.c_str(),
                     page, times.size(), sent, it == completed_at.end() ? -1.0 : it->second);
      }
    }
    state.SetIterationTime(1);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["pages_complete"] = static_cast<double>(complete);
    state.counters["limit_all_s"] = limit.all_pages;
    state.counters["limit_90_s"] = limit.ninety_percent;
    state.counters["all_s"] = all_at;
    state.counters["90_s"] = ninety_at;
    state.counters["all_x_limit"] = all_at < 0 ? -1 : all_at / limit.all_pages;
    state.counters["90_x_limit"] = ninety_at < 0 ? -1 : ninety_at / limit.ninety_percent;
    state.counters["floor_all_s"] = floor.all_pages;
    state.counters["floor_90_s"] = floor.ninety_percent;
    state.counters["all_x_floor"] = all_at < 0 ? -1 : all_at / floor.all_pages;
    state.counters["90_x_floor"] = ninety_at < 0 ? -1 : ninety_at / floor.ninety_percent;
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}

void Register(const std::string& name, const std::function<Service()>& make) {
  for (bool fast : {true, false}) {
    benchmark::RegisterBenchmark(
        ("BM_FastCollection/" + name + (fast ? "/fast" : "/classic")).c_str(),
        [make, fast](benchmark::State& state) { RunService(state, make(), fast); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  }
}

const bool kRegistered = [] {
  Register("demo", [] { return DemoService(broadcast::DemoStation::kDemo); });
  Register("demo2", [] { return DemoService(broadcast::DemoStation::kDemo2); });
  Register("demo3", [] { return DemoService(broadcast::DemoStation::kDemo3); });
  Register("televideo", [] {
    return Service{
        std::string("t42:") + MIRALUX_SHARED_DATA_DIR + "/televideo/televideo-pid576.t42",
        broadcast::DecimalPage};
  });
  // Written at build time by tools/make_collection_fixtures.
  for (const char* fixture : {"albion", "wessex", "atlas"}) {
    Register(fixture, [fixture] {
      return Service{std::string("t42:") + MIRALUX_FIXTURE_DIR + "/collection/" + fixture + ".t42",
                     broadcast::DecimalPage};
    });
  }
  return true;
}();

}  // namespace
