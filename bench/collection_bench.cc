// Background collection on services with the habits of real ones: the whole
// program headless in virtual time, no keys, while a reference receiver
// sees every packet the program's decoder sees. At the end the page files
// are held against what was sent:
// - pages_cached_pct: decimal pages sent (with at least one row) that have
//   a page file;
// - whole_subpages_pct: saved subpages whose rows 1..23 equal one
//   transmission of that page and subcode;
// - multipage_complete_pct: pages sent with two or more subcodes whose file
//   holds every one of them, whole;
// - pages_never_sent: page files of pages the signal never carried with a
//   row (a noise header filed as a page).
// Bars on demo3: 98 %, 100 %, 95 %.
//
// MIRALUX_BENCH_COLLECTION_SECONDS sets the virtual run time (900 unless
// given; the suite's quick pass uses less).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_home.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"
#include "host/headless.h"
#include "host/launcher.h"
#include "program/acquisition/acquisition_state.h"
#include "program/driver/startup.h"

namespace {

namespace fs = std::filesystem;

bool DecimalPage(int page) {
  const int m = page >> 8, t = (page >> 4) & 0xF, u = page & 0xF;
  return m >= 1 && m <= 8 && t <= 9 && u <= 9;
}

struct Figures {
  int pages_sent = 0, pages_cached = 0;
  int subpages_saved = 0, subpages_whole = 0;
  int multipages = 0, multipages_complete = 0;
  // Page files of pages the signal never carried with a row (noise headers).
  int pages_never_sent = 0;
  std::vector<std::string> notes;  // what fell short, for the log
};

Figures Measure(const fs::path& home, const broadcast::ReferenceReceiver& rx) {
  Figures f;
  const auto sent = rx.PagesSent();
  const auto files = bench::SavedPageFiles(home);
  for (const auto& [page, file_list] : files) {
    if (!sent.count(page)) {
      ++f.pages_never_sent;
      char note[32];
      std::snprintf(note, sizeof note, "never sent %X", page);
      f.notes.push_back(note);
    }
    for (const std::string& bytes : file_list) {
      for (size_t at = 0; at + miralux::kPageImageSize <= bytes.size();
           at += miralux::kPageImageSize) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        ++f.subpages_saved;
        if (rx.IsWholeTransmission(page, bench::RecordSubcode(record), record + 40)) {
          ++f.subpages_whole;
        } else {
          char note[64];
          std::snprintf(note, sizeof note, "torn %X/%04X", page, bench::RecordSubcode(record));
          f.notes.push_back(note);
        }
      }
    }
  }
  for (const auto& [page, subcodes] : sent) {
    if (!DecimalPage(page)) continue;
    ++f.pages_sent;
    if (subcodes.size() >= 2) ++f.multipages;
    auto it = files.find(page);
    if (it == files.end()) {
      char note[32];
      std::snprintf(note, sizeof note, "missing %X", page);
      f.notes.push_back(note);
      continue;
    }
    ++f.pages_cached;
    if (subcodes.size() < 2) continue;
    std::set<uint16_t> whole;
    for (const std::string& bytes : it->second) {
      for (size_t at = 0; at + miralux::kPageImageSize <= bytes.size();
           at += miralux::kPageImageSize) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        if (rx.IsWholeTransmission(page, bench::RecordSubcode(record), record + 40))
          whole.insert(bench::RecordSubcode(record));
      }
    }
    bool complete = true;
    for (uint16_t s : subcodes) complete = complete && whole.count(s);
    if (complete) {
      ++f.multipages_complete;
    } else {
      char note[64];
      std::snprintf(note, sizeof note, "incomplete %X (%zu of %zu)", page, whole.size(),
                    subcodes.size());
      f.notes.push_back(note);
    }
  }
  return f;
}

double Percent(int part, int whole) { return whole == 0 ? 100.0 : 100.0 * part / whole; }

void RunCollection(benchmark::State& state, const std::string& signal, bool fast) {
  const int run_seconds = bench::SecondsFromEnvironment("MIRALUX_BENCH_COLLECTION_SECONDS", 900);
  for (auto _ : state) {
    const fs::path home = bench::PrepareBenchHome(
        "collection-bench", [fast](miralux::Settings& s) { s.FastCollection = fast; });
    if (home.empty()) {
      state.SkipWithError("cannot prepare a home folder");
      return;
    }
    Figures f;
    {
      bench::TappedRun run(home, signal);
      if (!run.tuned()) {
        state.SkipWithError(("cannot open " + signal + ": " + run.error()).c_str());
        return;
      }
      host::HeadlessSession& session = run.session();
      session.Wait(run_seconds);
      if (session.finished()) state.SkipWithError("the program ended early");
      if (std::getenv("MIRALUX_BENCH_SHOW_SCREEN")) std::fputs(session.Screen().c_str(), stderr);
      f = Measure(home, run.reference());
    }
    state.counters["virtual_s"] = run_seconds;
    state.counters["pages_sent"] = f.pages_sent;
    state.counters["pages_cached_pct"] = Percent(f.pages_cached, f.pages_sent);
    state.counters["subpages_saved"] = f.subpages_saved;
    state.counters["whole_subpages_pct"] = Percent(f.subpages_whole, f.subpages_saved);
    state.counters["multipages"] = f.multipages;
    state.counters["multipage_complete_pct"] = Percent(f.multipages_complete, f.multipages);
    state.counters["pages_never_sent"] = f.pages_never_sent;
    std::string shortfall;
    for (size_t i = 0; i < f.notes.size() && i < 12; ++i) shortfall += f.notes[i] + "; ";
    if (!shortfall.empty()) state.SetLabel(shortfall);
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}

// Classic collection (one named page per page memory) and fast collection
// (page memories take whatever comes).
void BM_CollectionOnDemo3(benchmark::State& state) { RunCollection(state, "demo3", false); }
BENCHMARK(BM_CollectionOnDemo3)->Iterations(1)->Unit(benchmark::kSecond);
void BM_CollectionOnDemo3Fast(benchmark::State& state) { RunCollection(state, "demo3", true); }
BENCHMARK(BM_CollectionOnDemo3Fast)->Iterations(1)->Unit(benchmark::kSecond);

// The Italian recording, looped: RAI Televideo with TOP, a station the
// table does not know. The recording is 2.5 s of a service whose TOP tables
// announce several hundred pages: classic collection waits out a time limit
// for every announced page the recording lacks.
std::string Televideo() {
  return std::string("t42:") + MIRALUX_SHARED_DATA_DIR + "/televideo/televideo-pid576.t42";
}
void BM_CollectionOnTelevideo(benchmark::State& state) { RunCollection(state, Televideo(), false); }
BENCHMARK(BM_CollectionOnTelevideo)->Iterations(1)->Unit(benchmark::kSecond);
void BM_CollectionOnTelevideoFast(benchmark::State& state) {
  RunCollection(state, Televideo(), true);
}
BENCHMARK(BM_CollectionOnTelevideoFast)->Iterations(1)->Unit(benchmark::kSecond);

// The UK-style fixtures written at build time (tests/data/collection/
// README.md): a BBC-style service of 159 pages and an ITV-style one of 171,
// 95 of them carousels, neither with TOP. Their time-code pages (160, 812)
// are sent with two subcodes and count among the pages with subpages.
std::string Fixture(const char* name) {
  return std::string("t42:") + MIRALUX_FIXTURE_DIR + "/collection/" + name;
}
void BM_CollectionOnAlbion(benchmark::State& state) {
  RunCollection(state, Fixture("albion.t42"), false);
}
BENCHMARK(BM_CollectionOnAlbion)->Iterations(1)->Unit(benchmark::kSecond);
void BM_CollectionOnAlbionFast(benchmark::State& state) {
  RunCollection(state, Fixture("albion.t42"), true);
}
BENCHMARK(BM_CollectionOnAlbionFast)->Iterations(1)->Unit(benchmark::kSecond);
void BM_CollectionOnWessex(benchmark::State& state) {
  RunCollection(state, Fixture("wessex.t42"), false);
}
BENCHMARK(BM_CollectionOnWessex)->Iterations(1)->Unit(benchmark::kSecond);
void BM_CollectionOnWessexFast(benchmark::State& state) {
  RunCollection(state, Fixture("wessex.t42"), true);
}
BENCHMARK(BM_CollectionOnWessexFast)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
