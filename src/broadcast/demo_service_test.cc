/*
 * Checks the generated teletext stations from two sides: the page plan as built, and the packets a
 * running service sends. The plan tests read the result of BuildDemoPlan directly. The service
 * tests either inspect single packets or let Receive run a station and rebuild its pages with
 * Receiver, then compare those with a freshly built plan. Broadcast time is simulated by a clock
 * lambda handed to the service, so two minutes of broadcast need no waiting.
 */
#include "broadcast/demo_service.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"

namespace broadcast {
namespace {

// Packets per second of simulated time; it turns packet counts into seconds and back, so 800
// packets move the clock on by one second.
constexpr int kRate = 800;
const DemoStation kStations[] = {DemoStation::kDemo, DemoStation::kDemo2};

std::string HeaderText(const Packet& p) {
  std::string text;
  // Bytes 0 and 1 are the address and 2 to 9 the Hamming coded header fields, which leaves bytes
  // 10 to 41 as 32 characters of text.
  for (int i = 10; i < 42; ++i) text += static_cast<char>(StripParity(p[i]));
  return text;
}

// A received page as a receiver assembles it: the header and the rows that
// followed it until the page ended (next header of the magazine in parallel
// mode, any header in serial mode).
struct Received {
  PageHeader header;
  std::string header_text;
  std::array<std::string, 24> rows;
  double at_seconds = 0;  // broadcast time of the header
};

// Keeps at most one open page per magazine. A page moves to `pages` when a later header ends it,
// so pages still open when feeding stops are not in the results.
class Receiver {
 public:
  void Feed(const Packet& p, double at_seconds) {
    int magazine = 0, row = 0;
    // A failed ASSERT leaves Feed only; Receive still goes on with the next packet.
    ASSERT_TRUE(DecodeAddress(p, &magazine, &row)) << "bad address";
    if (row == 0) {
      PageHeader h;
      ASSERT_TRUE(DecodeHeader(p, &h)) << "bad header";
      ++headers;
      if (h.control & kMagazineSerial) {
        // In serial mode a header of one magazine ends the pages of all the others too, so
        // everything open is complete now.
        for (auto& [m, page] : open_) pages.push_back(page);
        open_.clear();
      } else {
        Close(magazine);
      }
      // A filler header has already ended the page before it but opens none itself, so rows that
      // follow it in that magazine find no entry and are dropped.
      if (h.page == 0xFF) {
        ++fillers;
        return;
      }
      Received r;
      r.header = h;
      r.header_text = HeaderText(p);
      r.at_seconds = at_seconds;
      open_[magazine] = r;
      return;
    }
    // `rows` has 24 entries, so this check also keeps the index below in range.
    if (row > 23) {
      if (magazine == 8 && row == 30) ++service_packets;
      return;
    }
    auto it = open_.find(magazine);
    // The 40 bytes are stored with their parity bits, ready to compare with the plan's rows byte
    // for byte. A row that does not arrive stays an empty string, as an unused row is in the plan.
    if (it != open_.end()) it->second.rows[row] = std::string(p.begin() + 2, p.end());
  }

  std::vector<Received> pages;  // completed pages in order of completion
  int headers = 0;
  int fillers = 0;
  int service_packets = 0;

 private:
  void Close(int magazine) {
    auto it = open_.find(magazine);
    if (it == open_.end()) return;
    pages.push_back(it->second);
    open_.erase(it);
  }
  std::map<int, Received> open_;
};

// Runs a station for `seconds` of broadcast time, with the clock starting at
// `start_time` and running with the packets.
Receiver Receive(DemoStation which, double seconds, double start_time = 12 * 3600.0,
                 DemoOptions options = {}) {
  // The clock lambda reads `sent` by reference, so the loop counter is the clock: packet 1600 is
  // requested at start_time + 2 s and fed with the same offset.
  uint64_t sent = 0;
  DemoService service(
      which, [&] { return start_time + static_cast<double>(sent) / kRate; }, options);
  Receiver rx;
  Packet p;
  const auto total = static_cast<uint64_t>(seconds * kRate);
  for (; sent < total; ++sent) {
    EXPECT_TRUE(service.Next(p));
    rx.Feed(p, static_cast<double>(sent) / kRate);
  }
  return rx;
}

// The subcode packs decimal digits into fields of 4, 3, 4 and 2 bits without gaps. For example
// 0x85 has units 5, tens 0 and hundreds 1, which gives 105.
int Subpage(const PageHeader& h) {
  return (h.subcode & 0xF) + 10 * ((h.subcode >> 4) & 7) + 100 * ((h.subcode >> 7) & 0xF) +
         1000 * (h.subcode >> 11);
}

TEST(DemoPlan, EveryStationIsSoundAndNamedInItsHeaders) {
  std::vector<std::string> names;
  for (DemoStation which : kStations) {
    const DemoPlan plan = BuildDemoPlan(which);
    // The streamed message is evaluated on failure only, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(plan.problems.empty()) << plan.problems.front();
    EXPECT_GE(plan.station_name.size(), 2u);
    EXPECT_LE(plan.station_name.size(), 6u);
    // A receiver looks for the name in the first 14 header characters.
    const std::string text = DemoHeaderText(plan.header_label, 0x100, 0, 1, 1, 0);
    EXPECT_NE(text.substr(0, 14).find(plan.station_name), std::string::npos) << text;
    names.push_back(plan.station_name);

    std::set<int> numbers;
    for (const DemoPage& page : plan.pages) {
      EXPECT_TRUE(numbers.insert(page.number).second) << "duplicate " << page.number;
      EXPECT_GE(page.number, 0x100);
      EXPECT_LE(page.number, 0x8FE);
      // Page FF in any magazine is the filler header, so no real page may use it.
      EXPECT_NE(page.number & 0xFF, 0xFF);
      ASSERT_GE(page.subpage_count(), 1);
      // TOP counts subpages up to 9.
      EXPECT_LE(page.subpage_count(), 9);
      for (const DemoSubpage& sub : page.subpages) {
        for (int r = 1; r <= 23; ++r) {
          if (sub.rows[r].empty()) continue;
          ASSERT_EQ(sub.rows[r].size(), 40u) << page.number << " row " << r;
          // Table pages carry Hamming coded bytes, which do not follow the odd parity rule of
          // text.
          if (page.top_table) continue;
          for (char c : sub.rows[r]) {
            EXPECT_TRUE(HasOddParity(static_cast<uint8_t>(c))) << page.number << " row " << r;
          }
        }
      }
    }
    EXPECT_NE(plan.Find(0x100), nullptr);
    EXPECT_NE(plan.Find(0x1F0), nullptr);
  }
  // Neither name may be found in the other station's headers.
  EXPECT_EQ(names[0].find(names[1]), std::string::npos);
  EXPECT_EQ(names[1].find(names[0]), std::string::npos);
}

TEST(DemoPlan, MainStationHasTheFeaturesOfARealService) {
  const DemoPlan plan = BuildDemoPlan(DemoStation::kDemo);
  std::set<int> magazines;
  int carousels = 0, hex_pages = 0, programme_carousels = 0;
  bool conceal = false, flash = false, mosaic = false, umlaut = false;
  for (const DemoPage& page : plan.pages) {
    // Counted before the table pages are skipped, so a magazine holding nothing but tables would
    // count as well.
    magazines.insert(page.magazine());
    if (page.top_table) continue;
    if (page.subpage_count() > 1) ++carousels;
    if (page.subpage_count() > 1 && page.top_kind == kTopProgrammeIndexMulti) ++programme_carousels;
    // A hexadecimal digit in tens or units makes a page that viewers cannot key in as a decimal
    // number: 0x1A0 counts, 0x199 does not.
    if (((page.number >> 4) & 0xF) > 9 || (page.number & 0xF) > 9) ++hex_pages;
    for (const DemoSubpage& sub : page.subpages) {
      for (const std::string& row : sub.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
          // Codes are compared without parity. The search for text after a conceal code works on
          // the raw bytes, which is fine for spaces because 0x20 has one bit set and so keeps its
          // value under odd parity.
          const uint8_t c = StripParity(static_cast<uint8_t>(row[i]));
          const uint8_t next =
              i + 1 < row.size() ? StripParity(static_cast<uint8_t>(row[i + 1])) : 0;
          // Concealed text: the conceal code with printable text after it.
          conceal |= c == 0x18 && row.find_first_not_of(" ", i + 2) != std::string::npos;
          flash |= c == 0x08;
          // A mosaic colour code counts only with something other than a space after it; `next` is
          // 0 at the row's end, so a code in the last column does not count.
          mosaic |= c >= 0x11 && c <= 0x17 && next > 0x20;
          umlaut |= c == 0x7B || c == 0x7C || c == 0x7D || c == 0x7E || c == 0x5B || c == 0x5C ||
                    c == 0x5D;
        }
      }
    }
  }
  EXPECT_EQ(magazines.size(), 8u);
  EXPECT_GE(programme_carousels, 1);
  EXPECT_GE(carousels, 3);
  EXPECT_GE(hex_pages, 2);
  EXPECT_TRUE(conceal);
  EXPECT_TRUE(flash);
  EXPECT_TRUE(mosaic);
  EXPECT_TRUE(umlaut);
}

TEST(DemoService, HeadersCarryStationPageDateAndTheGivenTime) {
  struct Case {
    double time;
    const char* clock;
  };
  // Fractions must be cut off, not rounded, or 86399.9 would show 24:00:00. Times past one day
  // must wrap: 86461 is 61 seconds into the next day.
  const Case cases[] = {{0.0, "00:00:00"},
                        {12 * 3600 + 34 * 60 + 56.7, "12:34:56"},
                        {86399.9, "23:59:59"},
                        {86400 + 61, "00:01:01"}};
  for (const Case& c : cases) {
    DemoService service(DemoStation::kDemo, [&] { return c.time; });
    Packet p;
    bool seen = false;
    for (int i = 0; i < 50 && !seen; ++i) {
      service.Next(p);
      PageHeader h;
      // DecodeHeader also serves as the filter here: it fails on packets that are not headers, and
      // the loop takes the next one.
      if (!DecodeHeader(p, &h)) continue;
      seen = true;
      const std::string text = HeaderText(p);
      // Of the 32 characters, the page number starts at 10, the date at 14 and the clock at 24,
      // where it fills the last eight.
      EXPECT_EQ(text.substr(24), c.clock) << text;
      EXPECT_EQ(text.substr(0, 4), "MIRA") << text;
      // The page number follows the label; the default date is Monday 12 May.
      char number[4];
      // One magazine digit, two page digits and the terminating zero fill the four bytes exactly.
      std::snprintf(number, sizeof number, "%X%02X", h.magazine, h.page);
      EXPECT_EQ(text.substr(10, 3), number) << text;
      EXPECT_EQ(text.substr(14, 9), "Mo 12.05.") << text;
      EXPECT_EQ(h.national_option, kNationalOptionGerman);
    }
    EXPECT_TRUE(seen);
  }
}

TEST(DemoService, DateMovesOnAtMidnight) {
  struct Step {
    double time;
    const char* date;
  };
  // Starts on Wednesday 28 February of a leap year.
  const Step steps[] = {
      {86400 - 2, "Mi 28.02."}, {5.0, "Do 29.02."},       {3600.0, "Do 29.02."},
      {86399.0, "Do 29.02."},   {86400 + 3, "Fr 01.03."}, {7200.0, "Fr 01.03."},
  };
  double now = steps[0].time;
  DemoOptions options;
  options.year = 2024;
  options.month = 2;
  options.day = 28;
  DemoService service(
      DemoStation::kDemo2, [&] { return now; }, options);
  for (const Step& step : steps) {
    now = step.time;
    Packet p;
    std::string date;
    // One service lives through all the steps, so the date it has reached carries over; within a
    // step the time stands still until a header turns up.
    for (int i = 0; i < 200 && date.empty(); ++i) {
      service.Next(p);
      PageHeader h;
      if (DecodeHeader(p, &h)) date = HeaderText(p).substr(14, 9);
    }
    EXPECT_EQ(date, step.date) << step.time;
  }
}

TEST(DemoService, EveryPacketIsWellFormed) {
  for (DemoStation which : kStations) {
    const DemoPlan plan = BuildDemoPlan(which);
    DemoService service(which, [] { return 8 * 3600.0; });
    Packet p;
    // Indexed by magazine 1 to 8, slot 0 unused. Each entry holds the full number of the page last
    // announced there; real numbers start at 0x100, so 0 can mean that no header has come yet.
    int magazine = 0, row = 0, current_page_magazine[9] = {};
    bool current_is_table[9] = {};
    for (int i = 0; i < 60 * kRate; ++i) {
      ASSERT_TRUE(service.Next(p));
      // Hamming 8/4 lets a decoder repair a single wrong bit, so a successful decode does not
      // prove that the bytes are exact code words.
      ASSERT_TRUE(Hamming84IsCodeWord(p[0]) && Hamming84IsCodeWord(p[1])) << i;
      ASSERT_TRUE(DecodeAddress(p, &magazine, &row));
      if (row == 0) {
        PageHeader h;
        ASSERT_TRUE(DecodeHeader(p, &h));
        for (int k = 2; k < 10; ++k) ASSERT_TRUE(Hamming84IsCodeWord(p[k])) << i;
        for (int k = 10; k < 42; ++k) ASSERT_TRUE(HasOddParity(p[k])) << i;
        EXPECT_EQ((h.control & kMagazineSerial) != 0, plan.serial);
        const DemoPage* page = plan.Find(h.magazine * 256 + h.page);
        current_page_magazine[magazine] = h.magazine * 256 + h.page;
        // A filler page is not in the plan, so `page` may be null here; its rows would then be
        // held to the parity rule.
        current_is_table[magazine] = page != nullptr && page->top_table;
        if (h.page != 0xFF) {
          EXPECT_NE(page, nullptr) << std::hex << h.magazine * 256 + h.page;
        }
      } else if (row <= 23) {
        ASSERT_NE(current_page_magazine[magazine], 0) << "row before any header";
        if (!current_is_table[magazine]) {
          for (int k = 2; k < 42; ++k) ASSERT_TRUE(HasOddParity(p[k])) << i << " byte " << k;
        }
      } else {
        // Beyond row 23 only packet 8/30 may be sent.
        EXPECT_EQ(magazine, 8);
        EXPECT_EQ(row, 30);
      }
    }
  }
}

TEST(DemoService, EveryPageAndSubpageArrivesAsSentWithinACycle) {
  for (DemoStation which : kStations) {
    const DemoPlan plan = BuildDemoPlan(which);
    const Receiver rx = Receive(which, 120);
    EXPECT_GT(rx.fillers, 0);
    // 8/30 once a second.
    EXPECT_GE(rx.service_packets, 119);
    EXPECT_LE(rx.service_packets, 121);

    // When each (page, subpage) was first complete.
    std::map<std::pair<int, int>, double> first_seen;
    for (const Received& r : rx.pages) {
      const int number = r.header.magazine * 256 + r.header.page;
      const DemoPage* page = plan.Find(number);
      ASSERT_NE(page, nullptr);
      const int n = page->subpage_count();
      const int s = Subpage(r.header);
      // A page with one subpage must send subcode 0, while carousels number theirs from 1 to n;
      // that is why the plan index below is 0 or s - 1.
      if (n == 1) {
        EXPECT_EQ(r.header.subcode, 0) << std::hex << number;
      } else {
        ASSERT_GE(s, 1) << std::hex << number;
        ASSERT_LE(s, n) << std::hex << number;
      }
      EXPECT_TRUE(r.header.control & kErasePage);
      EXPECT_EQ((r.header.control & kSubtitle) != 0, (page->control & kSubtitle) != 0);
      const DemoSubpage& want = page->subpages[n == 1 ? 0 : s - 1];
      for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(r.rows[row], want.rows[row])
            << std::hex << number << " sub " << s << " row " << row;
      }
      // emplace leaves an existing entry alone, so repeats do not replace the first arrival.
      first_seen.emplace(std::make_pair(number, s), r.at_seconds);
    }
    double cycle = 0;
    for (const DemoPage& page : plan.pages) {
      const int n = page.subpage_count();
      for (int s = n == 1 ? 0 : 1; s <= (n == 1 ? 0 : n); ++s) {
        auto it = first_seen.find({page.number, s});
        ASSERT_NE(it, first_seen.end()) << std::hex << page.number << " sub " << s;
        // The latest of all first arrivals is the time a receiver needs to have met every page and
        // subpage.
        cycle = std::max(cycle, it->second);
      }
    }
    // A real service takes tens of seconds for everything, not a moment
    // and not minutes.
    EXPECT_GT(cycle, 10.0) << DemoSignalName(which);
    EXPECT_LT(cycle, 60.0) << DemoSignalName(which);
  }
}

TEST(DemoService, CarouselsRotateInOrderAndStayAWhile) {
  DemoOptions options;
  options.subpage_seconds = 5.0;
  const Receiver rx = Receive(DemoStation::kDemo, 150, 0, options);
  const DemoPlan plan = BuildDemoPlan(DemoStation::kDemo);
  int checked = 0;
  for (const DemoPage& page : plan.pages) {
    const int n = page.subpage_count();
    if (n < 2) continue;
    ++checked;
    // The sequence of subpages with the time each one started.
    std::vector<std::pair<int, double>> runs;
    for (const Received& r : rx.pages) {
      if (r.header.magazine * 256 + r.header.page != page.number) continue;
      const int s = Subpage(r.header);
      // Repeats of the same subpage merge into one run that keeps the time of its first header.
      if (runs.empty() || runs.back().first != s) runs.emplace_back(s, r.at_seconds);
    }
    // More runs than subpages means the carousel has wrapped at least once, so the step from n
    // back to 1 is checked too.
    ASSERT_GT(runs.size(), static_cast<size_t>(n)) << std::hex << page.number;
    for (size_t i = 1; i < runs.size(); ++i) {
      // With n = 3, subpage 2 must lead to 3 (2 % 3 + 1) and 3 back to 1 (3 % 3 + 1).
      EXPECT_EQ(runs[i].first, runs[i - 1].first % n + 1) << std::hex << page.number;
      EXPECT_GE(runs[i].second - runs[i - 1].second, options.subpage_seconds - 0.01)
          << std::hex << page.number;
    }
  }
  // Without this the test would pass on a plan that has no carousels.
  EXPECT_GE(checked, 3);
}

TEST(DemoService, RewindRepeatsTheBroadcastExactly) {
  // The clock stands still, so a difference in the second run can only come from state that Rewind
  // left behind.
  DemoService service(DemoStation::kDemo, [] { return 3600.0; });
  std::vector<Packet> first(5000);
  for (Packet& p : first) service.Next(p);
  ASSERT_TRUE(service.Rewind());
  Packet p;
  for (size_t i = 0; i < first.size(); ++i) {
    service.Next(p);
    ASSERT_EQ(p, first[i]) << i;
  }
}

}  // namespace
}  // namespace broadcast
