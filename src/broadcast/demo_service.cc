#include "broadcast/demo_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"

namespace broadcast {
namespace {

constexpr int kSecondsPerDay = 86'400;
constexpr const char* kWeekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Monday = 0.
int WeekdayOfDays(int64_t days) { return static_cast<int>(((days % 7) + 7 + 3) % 7); }

struct Transmission {
  std::vector<Packet> rows;  // address + data of every row sent
};

struct PageState {
  const DemoPage* page = nullptr;
  std::vector<Transmission> subpages;  // row packets of each subpage, ready to send
  int current = 0;                     // subpage on the air
  bool sent = false;                   // the current subpage went out at least once
  uint64_t since = 0;                  // packet count when it first went out
};

// What a stream sends next within the page on the air.
struct Entry {
  enum Kind : uint8_t { kHeader, kRow, kQuiet } kind = kRow;
  int subpage = 0;  // the subpage whose header or row this is
  size_t row = 0;   // index into its row packets
};

// One stream of pages sent one after another: a magazine in parallel mode,
// or the whole service in serial mode.
struct Stream {
  std::vector<size_t> pages;  // indices into State::pages, in sending order
  int filler_magazine = 1;    // magazine of the time-filling header after a pass
  size_t next_page = 0;       // next page of the pass; == pages.size(): filler due
  PageState* page = nullptr;  // the page on the air
  std::vector<Entry> queue;   // its packets still to go
  size_t next_entry = 0;
};

// Back-to-back subpages follow each other this many packets apart (70 ms
// at 800 packets a second); quiet packets fill the gap.
constexpr size_t kBurstSpacing = 56;

}  // namespace

struct DemoService::State {
  DemoPlan plan;
  TimeOfDayFn time_of_day;
  DemoOptions options;
  uint64_t subpage_packets = 0;

  std::vector<PageState> pages;
  std::vector<Stream> streams;
  size_t next_stream = 0;
  uint64_t count = 0;  // packets sent since the start
  uint64_t turns = 0;  // page turns taken (page_turns mode)
  bool noise_due = false;
  uint32_t noise_count = 0;

  int64_t start_days = 0;  // the first day's date
  int64_t day_offset = 0;  // days passed since
  double last_time = -1;

  void Reset() {
    for (PageState& p : pages) {
      p.current = 0;
      p.sent = false;
      p.since = 0;
    }
    for (Stream& s : streams) {
      s.next_page = 0;
      s.page = nullptr;
      s.queue.clear();
      s.next_entry = 0;
    }
    next_stream = 0;
    count = 0;
    turns = 0;
    noise_due = false;
    noise_count = 0;
    day_offset = 0;
    last_time = -1;
  }

  double TimeOfDay() {
    double t = time_of_day ? time_of_day() : 0.0;
    t = std::fmod(t, kSecondsPerDay);
    if (t < 0) t += kSecondsPerDay;
    // The clock running backwards by more than half a day: midnight passed.
    if (last_time >= 0 && t + kSecondsPerDay / 2 < last_time) ++day_offset;
    last_time = t;
    return t;
  }

  void SendHeader(Packet& packet, int magazine, int page, uint16_t subcode, uint16_t control,
                  HeaderStyle style = HeaderStyle::kStandard) {
    PageHeader h;
    h.magazine = magazine;
    h.page = page;
    h.subcode = subcode;
    h.control = static_cast<uint16_t>(control | (plan.serial ? kMagazineSerial : 0));
    h.national_option = plan.national_option;
    const double t = TimeOfDay();
    const int64_t days = start_days + day_offset;
    int y, m, d;
    CivilFromDays(days, &y, &m, &d);
    BuildHeader(packet, h,
                DemoHeaderText(plan.header_label, magazine * 256 + page, WeekdayOfDays(days), d, m,
                               t, style));
  }

  // A header as noise makes it: a page number the service does not have,
  // garbled text with parity errors, sometimes an uncorrectable digit.
  void SendNoise(Packet& packet, int magazine) {
    uint32_t x = ++noise_count * 2654435761u;
    auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    int page = 0;
    do {
      page = static_cast<int>(next() % 0xFF);
    } while (plan.Find(magazine * 256 + page) != nullptr);
    PageHeader h;
    h.magazine = magazine;
    h.page = page;
    h.subcode = static_cast<uint16_t>(next() & 0x3F7F);
    h.control = plan.serial ? kMagazineSerial : 0;
    h.national_option = plan.national_option;
    BuildHeader(packet, h, "");
    for (int i = 10; i < 42; ++i) {
      const uint8_t c = static_cast<uint8_t>(0x20 + next() % 0x5F);
      packet[i] = next() % 4 == 0 ? c : AddOddParity(c);  // a quarter with bad parity
    }
    // Every third one has a double bit error in its units digit.
    if (noise_count % 3 == 0) packet[2] ^= 0x0A;
  }

  // Packet 8/30 format 1: initial page 100, network id, date and UTC time,
  // status display.
  void Build830(Packet& packet) {
    SetAddress(packet, 8, 30);
    packet[2] = Hamming84Encode(0);  // designation 0: format 1
    // Initial page 100 of magazine 1, any subpage (3F7F); magazine bits M1..M3
    // ride in the top bits of the subcode nibbles.
    const uint8_t initial[6] = {0, 0, 0xF, 0x7 | 0x8, 0xF, 0x3};
    for (int i = 0; i < 6; ++i) packet[3 + i] = Hamming84Encode(initial[i]);
    auto reverse = [](uint8_t b) {
      uint8_t r = 0;
      for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
      return r;
    };
    const uint16_t ni = plan.serial ? 0xD7A2 : 0xD71E;  // made up, not registered
    packet[9] = reverse(static_cast<uint8_t>(ni >> 8));
    packet[10] = reverse(static_cast<uint8_t>(ni));
    const int offset = options.utc_offset_half_hours;
    packet[11] =
        static_cast<uint8_t>(0x81 | ((std::abs(offset) & 0x1F) << 1) | (offset < 0 ? 0x40 : 0));
    // UTC from local time.
    double local = TimeOfDay();
    int64_t days = start_days + day_offset;
    double utc = local - offset * 1800.0;
    if (utc < 0) {
      utc += kSecondsPerDay;
      --days;
    } else if (utc >= kSecondsPerDay) {
      utc -= kSecondsPerDay;
      ++days;
    }
    const int64_t mjd = days + 40587;
    auto digit_pair = [](int hi, int lo) {
      return static_cast<uint8_t>(((hi + 1) << 4) | (lo + 1));
    };
    packet[12] = static_cast<uint8_t>((mjd / 10000) % 10 + 1);
    packet[13] =
        digit_pair(static_cast<int>((mjd / 1000) % 10), static_cast<int>((mjd / 100) % 10));
    packet[14] = digit_pair(static_cast<int>((mjd / 10) % 10), static_cast<int>(mjd % 10));
    const int secs = static_cast<int>(utc);
    const int hh = secs / 3600, mm = secs / 60 % 60, ss = secs % 60;
    packet[15] = digit_pair(hh / 10, hh % 10);
    packet[16] = digit_pair(mm / 10, mm % 10);
    packet[17] = digit_pair(ss / 10, ss % 10);
    for (int i = 18; i < 22; ++i) packet[i] = 0x00;
    std::string status = plan.station_name + " Videotext";
    status.resize(20, ' ');
    for (int i = 0; i < 20; ++i) packet[22 + i] = AddOddParity(static_cast<uint8_t>(status[i]));
  }

  // Next packet of stream `s`: a header starts each page (and the filler
  // after each pass); the rows of the page follow. True when this packet
  // ends the stream's page (its turn, when magazines take turns by pages).
  bool NextOfStream(Stream& s, Packet& packet) {
    if (s.page != nullptr && s.next_entry < s.queue.size()) {
      const Entry e = s.queue[s.next_entry++];
      const DemoPage& page = *s.page->page;
      if (e.kind == Entry::kHeader) {
        const uint16_t control =
            static_cast<uint16_t>((page.erase ? kErasePage : 0) | page.control);
        SendHeader(packet, page.magazine(), page.number & 0xFF, page.SubcodeOf(e.subpage), control,
                   page.header_style);
      } else if (e.kind == Entry::kRow) {
        packet = s.page->subpages[e.subpage].rows[e.row];
      } else {
        BuildRow(packet, 8, 25, "");  // a quiet line: never part of a page
      }
      return s.next_entry >= s.queue.size();
    }
    s.page = nullptr;
    s.queue.clear();
    s.next_entry = 0;
    if (s.next_page >= s.pages.size()) {
      // Time filler: ends the last page of the pass at once.
      SendHeader(packet, s.filler_magazine, 0xFF, 0, 0);
      s.next_page = 0;
      return true;
    }
    PageState& ps = pages[s.pages[s.next_page++]];
    const DemoPage& page = *ps.page;
    const int n = static_cast<int>(ps.subpages.size());
    auto queue_subpage = [&](int k, bool pad) {
      const size_t first = s.queue.size();
      s.queue.push_back({Entry::kHeader, k, 0});
      const Transmission& t = ps.subpages[k];
      const int limit = page.subpages[k].rows_sent;
      for (size_t r = 0; r < t.rows.size(); ++r) {
        if (limit >= 0 && r >= static_cast<size_t>(limit)) break;
        s.queue.push_back({Entry::kRow, k, r});
      }
      while (pad && s.queue.size() - first < kBurstSpacing)
        s.queue.push_back({Entry::kQuiet, k, 0});
    };
    if (page.burst) {
      for (int k = 0; k < n; ++k) queue_subpage(k, k + 1 < n);
    } else {
      if (n > 1 && ps.sent && count - ps.since >= subpage_packets) {
        ps.current = (ps.current + 1) % n;
        ps.sent = false;
      }
      if (!ps.sent) {
        ps.sent = true;
        ps.since = count;
      }
      queue_subpage(ps.current, false);
    }
    s.page = &ps;
    return NextOfStream(s, packet);
  }
};

DemoService::DemoService(DemoStation which, TimeOfDayFn time_of_day, DemoOptions options)
    : state_(std::make_unique<State>()) {
  State& st = *state_;
  st.plan = BuildDemoPlan(which);
  st.time_of_day = std::move(time_of_day);
  st.options = options;
  st.options.packets_per_second = std::max(1, options.packets_per_second);
  st.subpage_packets =
      static_cast<uint64_t>(std::max(0.0, options.subpage_seconds) * st.options.packets_per_second);
  st.start_days = DaysFromCivil(options.year, options.month, options.day);

  st.pages.resize(st.plan.pages.size());
  for (size_t i = 0; i < st.plan.pages.size(); ++i) {
    const DemoPage& page = st.plan.pages[i];
    PageState& ps = st.pages[i];
    ps.page = &page;
    for (const DemoSubpage& sub : page.subpages) {
      Transmission t;
      for (int r = 1; r <= 23; ++r) {
        if (sub.rows[r].empty()) continue;
        Packet p;
        SetAddress(p, page.magazine(), r);
        std::copy_n(sub.rows[r].begin(), 40, p.begin() + 2);
        t.rows.push_back(p);
      }
      ps.subpages.push_back(std::move(t));
    }
  }
  if (st.plan.serial) {
    // One stream in page order; the filler goes out in the last magazine.
    Stream s;
    for (size_t i = 0; i < st.pages.size(); ++i) {
      if (st.plan.pages[i].on_air) s.pages.push_back(i);
    }
    s.filler_magazine = st.plan.pages.empty() ? 1 : st.plan.pages.back().magazine();
    st.streams.push_back(std::move(s));
  } else {
    // One stream per magazine, interleaved line by line.
    for (int m = 1; m <= 8; ++m) {
      Stream s;
      s.filler_magazine = m;
      for (size_t i = 0; i < st.pages.size(); ++i) {
        if (st.plan.pages[i].magazine() == m && st.plan.pages[i].on_air) s.pages.push_back(i);
      }
      if (!s.pages.empty()) st.streams.push_back(std::move(s));
    }
  }
}

DemoService::~DemoService() = default;

bool DemoService::Next(Packet& packet) {
  State& st = *state_;
  // Once a second the broadcast service data packet goes out.
  if (st.count % static_cast<uint64_t>(st.options.packets_per_second) ==
      static_cast<uint64_t>(st.options.packets_per_second) / 2) {
    st.Build830(packet);
  } else if (st.streams.empty()) {
    st.SendHeader(packet, 8, 0xFF, 0, 0);
  } else if (!st.plan.page_turns) {
    Stream& s = st.streams[st.next_stream];
    st.next_stream = (st.next_stream + 1) % st.streams.size();
    st.NextOfStream(s, packet);
  } else if (st.noise_due) {
    // Between two pages, so the page it ends was complete.
    st.noise_due = false;
    const Stream& s = st.streams[st.next_stream];
    st.SendNoise(packet, st.plan.pages[s.pages.front()].magazine());
  } else {
    Stream& s = st.streams[st.next_stream];
    if (st.NextOfStream(s, packet)) {
      st.next_stream = (st.next_stream + 1) % st.streams.size();
      ++st.turns;
      st.noise_due = st.plan.noise_every > 0 && st.turns % st.plan.noise_every == 0;
    }
  }
  ++st.count;
  return true;
}

bool DemoService::Rewind() {
  state_->Reset();
  return true;
}

const DemoPlan& DemoService::plan() const { return state_->plan; }

std::string DemoHeaderText(const std::string& label, int page_number, int weekday, int day,
                           int month, double time_of_day, HeaderStyle style) {
  const int secs = static_cast<int>(std::floor(time_of_day)) % kSecondsPerDay;
  const int hh = secs / 3600, mm = secs / 60 % 60, ss = secs % 60;
  const char* weekday_text = kWeekdays[((weekday % 7) + 7) % 7];
  const unsigned magazine = (page_number >> 8) & 0xF, page = page_number & 0xFF;
  char text[80];
  switch (style) {
    case HeaderStyle::kNameLater:
      std::snprintf(text, sizeof text, "%X%02X %-9.9s %s %02d.%02d. %02d:%02d:%02d", magazine, page,
                    label.c_str(), weekday_text, day % 100, month % 100, hh, mm, ss);
      break;
    case HeaderStyle::kOddClock:
      std::snprintf(text, sizeof text, "%-10.10s%X%02X %s %02d.%02d.  %02d%02d:%02d", label.c_str(),
                    magazine, page, weekday_text, day % 100, month % 100, hh, mm, ss);
      break;
    case HeaderStyle::kNoClock:
      std::snprintf(text, sizeof text, "%-10.10s%X%02X %s %02d.%02d.         ", label.c_str(),
                    magazine, page, weekday_text, day % 100, month % 100);
      break;
    default:
      std::snprintf(text, sizeof text, "%-10.10s%X%02X %s %02d.%02d. %02d:%02d:%02d", label.c_str(),
                    magazine, page, weekday_text, day % 100, month % 100, hh, mm, ss);
      break;
  }
  return std::string(text).substr(0, 32);
}

}  // namespace broadcast
