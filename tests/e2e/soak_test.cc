// Collection under live timing: the whole program headless in virtual time
// while the decoder gets its lines in seeded random bursts, as from a live
// buffer (many lines at once between two bus accesses), on services with
// the habits of real ones, in both ways of collecting. Every saved record
// is held against a reference receiver that saw every packet: it must be
// one whole transmission of the page and subcode it is filed under: nothing
// filed under a wrong page or subcode, nothing torn.
//
// Each case runs a few seeds here; MIRALUX_SOAK_SEEDS=FIRST-LAST (or a
// count N for 1-N) runs more, MIRALUX_SOAK_SECONDS sets the virtual seconds
// of each run, MIRALUX_SOAK_EVEN=1 delivers the lines evenly instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "broadcast/line_delivery.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

constexpr size_t kImage = 1010;
constexpr size_t kRow25 = 1000;
// Header columns 8..31 are held against the transmission's; the last eight
// hold the clock, which the decoder keeps rolling in a page memory.
constexpr size_t kHeaderCompared = 24;

struct SeedRange {
  uint64_t first = 1, last = 3;
};

// The seeds to run: MIRALUX_SOAK_SEEDS as "FIRST-LAST" or a count, else
// `fallback` (the handful the suite runs).
SeedRange Seeds(SeedRange fallback) {
  const char* text = std::getenv("MIRALUX_SOAK_SEEDS");
  if (text == nullptr) return fallback;
  unsigned long long first = 0, last = 0;
  if (std::sscanf(text, "%llu-%llu", &first, &last) == 2 && first <= last) return {first, last};
  if (std::sscanf(text, "%llu", &last) == 1 && last > 0) return {1, last};
  return fallback;
}

double Seconds(double fallback) {
  const char* text = std::getenv("MIRALUX_SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : 0;
  return seconds > 0 ? seconds : fallback;
}

uint16_t RecordSubcode(const uint8_t* record) {
  const uint8_t* c = record + kRow25;
  return static_cast<uint16_t>((c[2] & 0xF) | ((c[3] & 7) << 4) | ((c[4] & 0xF) << 7) |
                               ((c[5] & 3) << 11));
}

std::string PageName(int page, uint16_t subcode) {
  char text[16];
  std::snprintf(text, sizeof text, "%03X/%04X", page, subcode);
  return text;
}

// Every transmission the reference receiver completed, by its rows 1..23,
// to name what a record holds when it is not what its place says.
class Transmissions {
 public:
  explicit Transmissions(const broadcast::ReferenceReceiver& rx) {
    for (const auto& t : rx.transmissions()) {
      const std::string name = PageName(t.page, t.subcode);
      by_rows_[RowsOf(t.rows)].insert(name);
      of_page_[{t.page, t.subcode}].push_back(RowsOf(t.rows));
      headers_[name + RowsOf(t.rows)].insert(t.header_text.substr(0, kHeaderCompared));
    }
  }
  // What is wrong with `rows` (920 bytes) and `header` (header columns
  // 8..31, parity stripped) filed under `page`/`subcode`; empty when they
  // are one transmission of exactly that.
  std::string Fault(int page, uint16_t subcode, const std::string& header,
                    const std::string& rows) const {
    const std::string here = PageName(page, subcode);
    const auto same = by_rows_.find(rows);
    if (same != by_rows_.end()) {
      if (same->second.count(here)) {
        if (headers_.at(here + rows).count(header)) return "";
        return "torn: its rows are one transmission, its header (\"" + header +
               "\") is not that transmission's (" + *headers_.at(here + rows).begin() + ")";
      }
      std::string names;
      for (const std::string& name : same->second) names += (names.empty() ? "" : " or ") + name;
      return "misfiled: holds the rows of " + names;
    }
    // Torn: say how close the nearest transmission of that page comes.
    const auto sent = of_page_.find({page, subcode});
    if (sent == of_page_.end()) return "never sent with rows, and its rows match no transmission";
    int best = 0;
    for (const std::string& t : sent->second) {
      int equal = 0;
      for (size_t row = 0; row < 23; ++row)
        equal += rows.compare(row * 40, 40, t, row * 40, 40) == 0;
      best = std::max(best, equal);
    }
    return "torn: at best " + std::to_string(best) + " of 23 rows equal one transmission (of " +
           std::to_string(sent->second.size()) + " sent)";
  }

 private:
  static std::string RowsOf(const broadcast::ReferenceReceiver::Rows& rows) {
    std::string text;
    for (int r = 1; r <= 23; ++r) text.append(rows[r].begin(), rows[r].end());
    return text;
  }
  std::map<std::string, std::set<std::string>> by_rows_;
  std::map<std::pair<int, uint16_t>, std::vector<std::string>> of_page_;
  // Header texts by page name and rows.
  std::map<std::string, std::set<std::string>> headers_;
};

// The faults of every record of every page file under `home` (any station
// name), one line each, in order of file name.
std::vector<std::string> RecordFaults(const fs::path& home, const Transmissions& sent,
                                      int* records) {
  std::vector<std::string> faults;
  for (int m = 1; m <= 8; ++m) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home / ("TELE" + std::to_string(m)), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 6 || name.substr(name.size() - 4) != ".vtx") continue;
      const std::string digits = name.substr(name.size() - 6, 2);
      int low = 0;
      if (digits == "AP" || std::sscanf(digits.c_str(), "%2x", &low) != 1) continue;
      const int page = m * 256 + low;
      const std::string bytes = ReadWholeFile(entry.path());
      for (size_t at = 0; at + kImage <= bytes.size(); at += kImage) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const uint16_t subcode = RecordSubcode(record);
        ++*records;
        std::string header;
        for (size_t i = 8; i < 8 + kHeaderCompared; ++i)
          header += static_cast<char>(record[i] & 0x7F);
        const std::string fault = sent.Fault(page, subcode, header, bytes.substr(at + 40, 23 * 40));
        if (!fault.empty())
          faults.push_back("TELE" + std::to_string(m) + "/" + name + " record " +
                           std::to_string(at / kImage) + " (" + PageName(page, subcode) +
                           "): " + fault);
      }
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

// A program that stops handing the machine back (it spins without machine
// time passing) would hold the test for good. When a second of machine time
// takes longer than this on the host, the test process ends, naming the
// run; a second normally takes well under one.
constexpr auto kHangLimit = std::chrono::seconds(120);

class HangWatch {
 public:
  explicit HangWatch(std::string run) : run_(std::move(run)), thread_([this] { Watch(); }) {}
  ~HangWatch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Machine time has passed: `seconds` since the run began.
  void Alive(double seconds) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++beats_;
      seconds_ = seconds;
    }
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      const uint64_t seen = beats_;
      if (changed_.wait_for(lock, kHangLimit, [&] { return done_ || beats_ != seen; })) continue;
      std::fprintf(stderr,
                   "%s: the program hangs after %.0f s (a second of machine time took over %lld s "
                   "on the host)\n",
                   run_.c_str(), seconds_, static_cast<long long>(kHangLimit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    }
  }

  std::string run_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t beats_ = 0;
  double seconds_ = 0;
  bool done_ = false;
  std::thread thread_;
};

struct SoakCase {
  std::string signal;
  bool fast;
  double seconds;  // virtual time of each run
  // A station table entry whose page list comes first, as "NAME" and the
  // pages; none when the name is empty.
  std::string station = {};
  std::vector<std::string> station_pages = {};
};

// Puts `c.station` at the head of the station table, its page list taken
// first, and writes that list.
void WriteStationList(const fs::path& home, const SoakCase& c) {
  const std::string table = ReadWholeFile(home / "Sender.tab");
  std::ofstream(home / "Sender.tab", std::ios::binary)
      << c.station << "\r\nJ\r\nJ\r\nN\r\nN\r\n40\r\n"
      << table;
  std::ofstream list(home / (c.station + ".stb"), std::ios::binary);
  for (const std::string& page : c.station_pages) list << page << "\r\n";
  list << "\r\n";
}

// One run of the program on the signal with bursts of seed `seed`; adds a
// failure naming the seed for every record that is not what it says.
void SoakOnce(const SoakCase& c, uint64_t seed) {
  const std::string mode = c.fast ? "fast" : "classic";
  const std::string what =
      c.signal + ", " + mode + " collection, bursts of seed " + std::to_string(seed);
  SCOPED_TRACE(what);
  broadcast::ReferenceReceiver rx;
  RunOptions options;
  options.source = "none";
  options.setup = [fast = c.fast](Settings& s) { s.FastCollection = fast; };
  ProgramRun run(options);
  if (!c.station.empty()) {
    WriteStationList(run.home(), c);
    run.Restart();
  }
  // The board is set up when the program first runs.
  if (run.rig() == nullptr) run.s().Wait(0.01);
  ASSERT_NE(run.rig(), nullptr);
  pc::Machine* m = &run.machine();
  std::string error;
  auto source = broadcast::OpenSource(
      c.signal, [m] { return m->TimeOfDaySeconds(); }, &error);
  ASSERT_NE(source, nullptr) << error;
  broadcast::Transmitter& transmitter = run.rig()->board().transmitter();
  // MIRALUX_SOAK_EVEN=1: the same runs with even delivery, to tell a fault
  // of timing from one that comes anyway.
  if (std::getenv("MIRALUX_SOAK_EVEN") == nullptr)
    transmitter.SetLineDelivery(std::make_unique<broadcast::BurstyDelivery>(seed));
  transmitter.Tune(std::make_unique<broadcast::ReferenceTap>(std::move(source), rx), true,
                   m->NowMicros());
  // A service without TOP makes classic collection offer the header scan;
  // the user says yes, as one would.
  HangWatch watch(what);
  for (double waited = 0; waited < c.seconds; waited += 1) {
    if (run.Shows("scan page headers ?")) run.Type("Y");
    run.s().Wait(1);
    watch.Alive(waited + 1);
  }
  ASSERT_FALSE(run.s().finished()) << run.Screen();

  int records = 0;
  const std::vector<std::string> faults = RecordFaults(run.home(), Transmissions(rx), &records);
  // A run that saved nothing proves nothing.
  EXPECT_GT(records, 10) << run.Screen();
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

void Soak(const SoakCase& c, SeedRange seeds = {}) {
  const SeedRange range = Seeds(seeds);
  SoakCase timed = c;
  timed.seconds = Seconds(c.seconds);
  for (uint64_t seed = range.first; seed <= range.last; ++seed) SoakOnce(timed, seed);
}

std::string Albion() {
  return "t42:" + (fs::path(MIRALUX_FIXTURE_DIR) / "collection" / "albion.t42").string();
}
std::string Televideo() {
  return "t42:" +
         (fs::path(MIRALUX_SHARED_DATA_DIR) / "televideo" / "televideo-pid576.t42").string();
}

// A saved record as the program writes it, from one transmission.
std::string RecordOf(const broadcast::ReferenceReceiver::Transmission& t) {
  std::string record(kImage, ' ');
  record.replace(8, 32, t.header_text);
  for (int r = 1; r <= 23; ++r)
    std::copy(t.rows[r].begin(), t.rows[r].end(), record.begin() + r * 40);
  const uint16_t s = t.subcode;
  const char control[10] = {static_cast<char>(t.page & 0xF),
                            static_cast<char>(t.page >> 4 & 0xF),
                            static_cast<char>(s & 0xF),
                            static_cast<char>(s >> 4 & 7),
                            static_cast<char>(s >> 7 & 0xF),
                            static_cast<char>(s >> 11 & 3),
                            0,
                            0,
                            static_cast<char>(t.page >> 8 & 7),
                            0};
  record.replace(kRow25, 10, control, 10);
  return record;
}

// The check itself finds what it is there to find: a record under another
// page, rows of two transmissions, a header of another page.
TEST(SoakTest, TheCheckNamesMisfiledAndTornRecords) {
  broadcast::ReferenceReceiver rx;
  std::string error;
  auto demo3 = broadcast::OpenSource(
      "demo3", [] { return 12 * 3600.0; }, &error);
  ASSERT_NE(demo3, nullptr) << error;
  broadcast::Packet packet;
  for (int i = 0; i < 800 * 60; ++i) {
    ASSERT_TRUE(demo3->Next(packet));
    rx.Feed(packet, i / 800.0);
  }
  auto find = [&rx](int page) -> const broadcast::ReferenceReceiver::Transmission& {
    for (const auto& t : rx.transmissions())
      if (t.page == page && t.rows_sent > 3) return t;
    throw std::runtime_error("page not sent");
  };
  const fs::path home =
      fs::temp_directory_path() / ("miralux-soak-check-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "TELE6");
  auto write = [&home](const std::string& name, const std::string& bytes) {
    std::ofstream(home / "TELE6" / name, std::ios::binary) << bytes;
  };
  const std::string whole = RecordOf(find(0x601));
  std::string torn_rows = RecordOf(find(0x602));
  torn_rows.replace(2 * 40, 40, whole, 2 * 40, 40);
  std::string torn_header = RecordOf(find(0x603));
  torn_header.replace(8, 24, whole, 8, 24);
  write("ORBIT01.vtx", whole);
  write("ORBIT04.vtx", whole);  // 601's record filed as 604
  write("ORBIT02.vtx", torn_rows);
  write("ORBIT03.vtx", torn_header);
  int records = 0;
  const std::vector<std::string> faults = RecordFaults(home, Transmissions(rx), &records);
  fs::remove_all(home);
  EXPECT_EQ(records, 4);
  ASSERT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("TELE6/ORBIT02.vtx record 0 (602/0000): torn: at best 22 of 23 rows"),
            std::string::npos)
      << faults[0];
  EXPECT_NE(
      faults[1].find("TELE6/ORBIT03.vtx record 0 (603/0000): torn: its rows are one transmission"),
      std::string::npos)
      << faults[1];
  EXPECT_NE(
      faults[2].find("TELE6/ORBIT04.vtx record 0 (604/0000): misfiled: holds the rows of 601/0000"),
      std::string::npos)
      << faults[2];
}

// Classic collection on a service without TOP first runs the header scan
// (about a minute and a half with the question): it gets longer.
TEST(SoakTest, Demo3Classic) { Soak({"demo3", false, 120}); }
TEST(SoakTest, Demo3Fast) { Soak({"demo3", true, 120}); }
TEST(SoakTest, UkStyleServiceClassic) { Soak({Albion(), false, 240}); }
// With bursts of seeds 17, 19, 44 and 48 all page memories of the header
// scan that classic collection starts after a failed request once held a
// header at the same moment, each waiting to be asked again at a later
// clock tick: the scan must go on in machine time meanwhile, not hang.
TEST(SoakTest, UkStyleServiceClassicHeaderScanUnderBursts) {
  Soak({Albion(), false, 240}, {17, 17});
  Soak({Albion(), false, 240}, {48, 48});
}
TEST(SoakTest, UkStyleServiceFast) { Soak({Albion(), true, 120}); }
// The recording is a second of a service whose TOP announces hundreds of
// pages; classic collection would wait out a time limit for each it lacks
// before it comes to those it has, so they are the station's page list.
TEST(SoakTest, ItalianRecordingClassic) {
  std::vector<std::string> pages = {"204", "670"};
  for (int p = 640; p <= 666; ++p) pages.push_back(std::to_string(p));
  Soak({Televideo(), false, 90, "TELEVI", pages});
}
TEST(SoakTest, ItalianRecordingFast) { Soak({Televideo(), true, 90}); }

}  // namespace
}  // namespace miralux::e2e
