// Fast collection against the physical limit: the whole program headless in
// virtual time, with no keys, on the demo stations and a real recording, in
// both collection modes. For each run: the time until 90 % of the pages, and
// until every page, have a complete page file (every subpage the signal
// carries), as a ratio to the time at which the signal had carried them all
// completely once (the limit no receiver can beat).
//
// MIRALUX_BENCH_FAST_SECONDS sets the longest run in virtual seconds (300
// unless given; the suite's quick pass uses less). A counter of -1 means the
// run ended before that many page files were complete.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_home.h"
#include "broadcast/demo_plan.h"
#include "broadcast/looped_source.h"
#include "broadcast/signal_source.h"
#include "broadcast/transmission_limit.h"
#include "program/acquisition/acquisition_state.h"
#include "program/acquisition/page_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPacketsPerSecond = 800;
constexpr uint64_t kLimitSeconds = 300;

struct Service {
  std::string signal;
  // The station name the page files carry.
  std::string station;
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
  return {broadcast::DemoSignalName(which), plan.station_name,
          [fetched](uint16_t page) { return page < fetched.size() && fetched[page]; }};
}

bool MeasureLimit(const Service& service, broadcast::TransmissionLimit& limit) {
  uint64_t sent = 0;
  // The program's clock starts at midnight plus the machine's start time;
  // the demo only needs one that runs with the packets.
  auto time_of_day = [&sent] {
    return 12 * 3600.0 + static_cast<double>(sent) / kPacketsPerSecond;
  };
  std::string error;
  auto source = broadcast::OpenSource(service.signal, time_of_day, &error);
  if (!source) return false;
  broadcast::LoopedSource looped(std::move(source));
  struct Counting : broadcast::PacketSource {
    broadcast::PacketSource& inner;
    uint64_t& sent;
    Counting(broadcast::PacketSource& i, uint64_t& s) : inner(i), sent(s) {}
    bool Next(broadcast::Packet& packet) override {
      ++sent;
      return inner.Next(packet);
    }
    bool Rewind() override { return inner.Rewind(); }
  } counting(looped, sent);
  limit = broadcast::MeasureTransmissionLimit(counting, kLimitSeconds * kPacketsPerSecond,
                                              kPacketsPerSecond, service.filter);
  return !limit.complete.empty();
}

// The page file holds every subpage the signal carried for the page, each
// in its place (subpage s in record s, a page without subpages in record 1).
bool PageFileComplete(const fs::path& home, const std::string& station, uint16_t page,
                      const std::set<uint16_t>& subpages) {
  char name[64];
  std::snprintf(name, sizeof name, "TELE%d/%s%02X.vtx", page >> 8, station.c_str(), page & 0xFF);
  std::ifstream in(home / name, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t records = bytes.size() / miralux::kPageImageSize;
  for (uint16_t s : subpages) {
    const size_t record = s == 0 ? 0 : s - 1;
    if (record >= records) return false;
    const auto* row25 = reinterpret_cast<const uint8_t*>(bytes.data()) +
                        record * miralux::kPageImageSize + miralux::kImageRow25;
    const int got = (row25[2] & 0x0F) + 10 * (row25[3] & 0x07) + 100 * (row25[4] & 0x0F) +
                    1000 * (row25[5] & 0x03);
    if (got != s || (row25[0] & 0x0F) != (page & 0x0F) || (row25[1] & 0x0F) != ((page >> 4) & 0x0F))
      return false;
  }
  return true;
}

void RunService(benchmark::State& state, const Service& service, bool fast) {
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_FAST_SECONDS", 300);
  broadcast::TransmissionLimit limit;
  if (!MeasureLimit(service, limit)) {
    state.SkipWithError(("cannot follow the signal " + service.signal).c_str());
    return;
  }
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
    {
      bench::SignalRun run(home, service.signal);
      host::HeadlessSession& session = run.session();
      for (int tenth = 0; tenth < run_seconds * 10 && !session.finished() && all_at < 0; ++tenth) {
        session.Wait(0.1);
        complete = 0;
        for (const auto& [page, times] : limit.complete)
          complete += PageFileComplete(home, service.station, page, limit.Subpages(page)) ? 1 : 0;
        if (ninety_at < 0 && complete >= ninety) ninety_at = session.Seconds();
        if (complete == pages) all_at = session.Seconds();
      }
      if (session.finished()) state.SkipWithError("the program ended early");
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
        std::string("t42:") + MIRALUX_SHARED_DATA_DIR + "/televideo/televideo-pid576.t42", "",
        broadcast::DecimalPage};
  });
  return true;
}();

}  // namespace
