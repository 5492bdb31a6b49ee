// Writes the T42 recordings of tests/data/collection: services the
// station table does not know, as real ones look (meant to be looped).
//   make_collection_fixtures FOLDER [FILE...]
// writes the small ones kept in the source tree into FOLDER, or only the
// files named.
// - northtxt.t42: a UK-style service without TOP, clock as hh:mm/ss, a
//   carousel without the erase bit, one subpage per pass;
// - sudtext.t42: another service without TOP and a name of its own;
// - arte.t42: pages headed "ARTE-TNT", as the real service heads them;
// - rowgaps.t42: pages that leave rows out, right after pages that send
//   them all, in the same magazine and without the erase bit.
// Large services, a minute of signal each, written at build time (too big
// to keep in the source tree; see tests/data/collection/README.md):
// - albion.t42: a BBC-style UK service without TOP, 159 pages;
// - wessex.t42: an ITV-style UK service without TOP, 171 pages, most of
//   them carousels;
// - atlas.t42: 400 pages in 8 magazines, carousels of up to 24 subpages.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "broadcast/packet_format.h"
#include "fixture_service.h"

namespace {

using broadcast::Packet;

struct Page {
  int magazine, page;
  uint16_t subcode;
  bool erase;
  std::vector<std::string> rows;  // rows 1.. (empty string: not sent)
};

bool WritePackets(const std::string& path, const std::vector<Packet>& packets) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  for (const Packet& p : packets) std::fwrite(p.data(), 1, p.size(), f);
  return std::fclose(f) == 0;
}

class Recording {
 public:
  void Add(const Page& page, const std::string& header) {
    broadcast::PageHeader h;
    h.magazine = page.magazine;
    h.page = page.page;
    h.subcode = page.subcode;
    h.control = page.erase ? broadcast::kErasePage : 0;
    h.national_option = 0;
    Packet p;
    broadcast::BuildHeader(p, h, header);
    packets_.push_back(p);
    for (size_t r = 0; r < page.rows.size(); ++r) {
      if (page.rows[r].empty()) continue;
      broadcast::BuildRow(p, page.magazine, static_cast<int>(r + 1), page.rows[r]);
      packets_.push_back(p);
    }
  }
  // A time filler of each magazine used, so every page has ended.
  void Fillers(const std::vector<int>& magazines, const std::string& header) {
    for (int m : magazines) Add({m, 0xFF, 0, false, {}}, header);
  }
  bool Write(const std::string& path) const { return WritePackets(path, packets_); }

 private:
  std::vector<Packet> packets_;
};

std::string PageText(int magazine, int page) {
  char text[8];
  std::snprintf(text, sizeof text, "%d%02X", magazine, page);
  return text;
}

// 32 header characters: `label` (with the page number) and the clock.
std::string Header(const std::string& label, const std::string& clock) {
  std::string text = label;
  text.resize(24, ' ');
  return (text + clock).substr(0, 32);
}

bool NorthTxt(const std::string& folder) {
  Recording rec;
  const int pages[][2] = {{1, 0x00}, {1, 0x01}, {1, 0x02}, {1, 0x03}, {2, 0x00},
                          {2, 0x01}, {2, 0x02}, {3, 0x01}, {3, 0x02}};
  for (int pass = 0; pass < 3; ++pass) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "21:27/%02d", 11 + pass);
    for (const auto& pg : pages) {
      const std::string number = PageText(pg[0], pg[1]);
      rec.Add({pg[0],
               pg[1],
               0,
               true,
               {"NORTHTXT page " + number, "", "Plain text for page " + number,
                "Second line of " + number}},
              Header("NORTHTXT " + number + " Mon 12 Jan", clock));
    }
    // 300: three subpages in turn, one per pass, without the erase bit;
    // each carries its own rows only.
    std::vector<std::string> rows(10);
    rows[0] = "NORTHTXT carousel " + std::to_string(pass + 1) + "/3";
    rows[2 + 2 * pass] = "Only subpage " + std::to_string(pass + 1) + " has this row";
    rec.Add({3, 0x00, static_cast<uint16_t>(pass + 1), false, rows},
            Header("NORTHTXT 300 Mon 12 Jan", clock));
    rec.Fillers({1, 2, 3}, Header("NORTHTXT 1FF Mon 12 Jan", clock));
  }
  return rec.Write(folder + "/northtxt.t42");
}

// A small pseudo-random number from a page number and a salt, so that the
// made-up pages differ in length and text, the same on every run.
unsigned Mix(unsigned a, unsigned b) {
  unsigned h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
  h ^= h >> 15;
  h *= 2246822519u;
  return h ^ (h >> 13);
}

// The rows of a made-up page (subpage `sub` of `of`, 0 of 0 for a single
// page): a title, then 6..21 rows of text with the odd blank row left out,
// as services leave out rows with nothing on them; or, `full`, all 23 rows.
std::vector<std::string> MadeUpRows(const std::string& station, int number, int sub, int of,
                                    bool full = false) {
  static const char* const kWords[] = {"weather", "travel",  "markets", "sport",   "news",
                                       "letters", "gardens", "recipes", "results", "schools"};
  char title[48];
  if (of > 0)
    std::snprintf(title, sizeof title, "%s %03X  %d/%d", station.c_str(), number, sub, of);
  else
    std::snprintf(title, sizeof title, "%s %03X", station.c_str(), number);
  std::vector<std::string> rows{title, full ? "---" : ""};
  const unsigned seed = Mix(static_cast<unsigned>(number), static_cast<unsigned>(sub));
  const int text_rows = full ? 21 : 6 + static_cast<int>(seed % 16);
  for (int r = 0; r < text_rows; ++r) {
    if (!full && Mix(seed, static_cast<unsigned>(r)) % 7 == 0) {
      rows.emplace_back();
      continue;
    }
    char line[48];
    std::snprintf(line, sizeof line, "%03X.%d %s item %02d of %s", number, sub,
                  kWords[Mix(seed, static_cast<unsigned>(r) + 99) % 10], r + 1, station.c_str());
    rows.emplace_back(line);
  }
  return rows;
}

fixture::ServicePage SinglePage(const std::string& station, int number, bool full = false) {
  fixture::ServicePage page;
  page.number = number;
  page.versions.push_back({0, MadeUpRows(station, number, 0, 0, full)});
  return page;
}

fixture::ServicePage Carousel(const std::string& station, int number, int subpages) {
  fixture::ServicePage page;
  page.number = number;
  for (int s = 1; s <= subpages; ++s)
    page.versions.push_back(
        {broadcast::CarouselSubcode(s), MadeUpRows(station, number, s, subpages)});
  return page;
}

// Page `index` of a magazine counted from m00 in decimal.
int DecimalPage(int magazine, int index) { return magazine << 8 | (index / 10) << 4 | index % 10; }

// Headers from `format`, which takes the page number, then hours, minutes
// and seconds of the clock.
fixture::HeaderText ClockHeader(const char* format) {
  return [format](int page, double time_of_day) {
    const fixture::Clock c(time_of_day);
    char text[48];
    std::snprintf(text, sizeof text, format, page, c.hh, c.mm, c.ss);
    return std::string(text);
  };
}

// BBC-style: 159 pages; pages sent straight after a whole page of their
// magazine, 30 ms after its header (100 then 101, 200 then 201, 492 then
// 493, ...); carousels
// of 2, 3, 4, 6 and 8 subpages; 150 a carousel of five subpages sent one
// every 12.8 s (so the recording is 64 s long); 302 sent as 0000 and as
// 0001..0003; 160 a page whose subcode is the time of its last change,
// changing on the minute (21:28, 40 s in).
fixture::ServicePlan Albion() {
  const std::string station = "ALBION";
  fixture::ServicePlan plan;
  plan.start_time_of_day = 21 * 3600 + 27 * 60 + 20;
  plan.min_seconds = 64;
  plan.header = ClockHeader("ALBION 1 %03X Mon 12 Jan %02d:%02d/%02d");
  const std::map<int, int> carousels = {{0x310, 4}, {0x505, 6}, {0x606, 8}, {0x701, 2}, {0x702, 3}};
  const int chained[] = {0x101, 0x201, 0x493, 0x495, 0x497, 0x499};
  auto is_chained = [&chained](int number) {
    return std::find(std::begin(chained), std::end(chained), number) != std::end(chained);
  };
  auto add = [&](int number) {
    const auto it = carousels.find(number);
    // A page another follows straight after is a whole one.
    fixture::ServicePage page = it != carousels.end()
                                    ? Carousel(station, number, it->second)
                                    : SinglePage(station, number, is_chained(number + 1));
    page.chained = is_chained(number);
    if (number == 0x302) {
      // Sometimes a page of its own, sometimes three subpages.
      const fixture::ServicePage three = Carousel(station, number, 3);
      page.versions.insert(page.versions.end(), three.versions.begin(), three.versions.end());
    }
    plan.pages.push_back(page);
  };
  const int ranges[][3] = {{1, 0, 28}, {2, 0, 25}, {3, 0, 20}, {4, 0, 10}, {4, 90, 100},
                           {5, 0, 15}, {6, 0, 20}, {7, 0, 15}, {8, 0, 14}};
  for (const auto& r : ranges) {
    for (int i = r[1]; i < r[2]; ++i) add(DecimalPage(r[0], i));
  }
  fixture::ServicePage slow = Carousel(station, 0x150, 5);
  slow.period_seconds = 12.8;
  slow.first_seconds = 3;
  plan.pages.push_back(slow);
  fixture::ServicePage news = SinglePage(station, 0x160);
  news.time_code = true;
  plan.pages.push_back(news);
  return plan;
}

// ITV-style: 171 pages, 95 of them carousels of 2..14 subpages (over 500
// subpages in all), a page after each fourth carousel sent straight after
// it, 812 a page whose subcode is the time of its last change; clock as
// hhmm:ss.
fixture::ServicePlan Wessex() {
  const std::string station = "WESSEX";
  fixture::ServicePlan plan;
  plan.start_time_of_day = 18 * 3600 + 59 * 60 + 30;
  plan.min_seconds = 64;
  plan.header = ClockHeader("WESSEX %03X ITV Thu12 Jan %02d%02d:%02d");
  const int sizes[] = {2, 3, 4, 5, 6, 8, 10, 12, 3, 4, 6, 7, 9, 5, 14, 2, 4, 8};
  const int per_magazine[] = {28, 24, 22, 22, 20, 20, 18, 17};
  int carousel_count = 0;
  for (int m = 1; m <= 8; ++m) {
    for (int i = 0; i < per_magazine[m - 1]; ++i) {
      const int number = DecimalPage(m, i);
      const int kind = i % 9;
      fixture::ServicePage page;
      if (kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 7) {
        page = Carousel(station, number, sizes[carousel_count++ % std::size(sizes)]);
      } else {
        page = SinglePage(station, number);
        page.chained = kind == 6 && carousel_count % 4 == 0;
        page.time_code = number == 0x812;
      }
      plan.pages.push_back(page);
    }
  }
  return plan;
}

// 400 pages, 50 in each magazine, 40 of them carousels of 2..24 subpages; a
// carousel comes up once a round for every six subpages, so each goes round
// within about six rounds of its magazine.
fixture::ServicePlan Atlas() {
  const std::string station = "ATLAS";
  fixture::ServicePlan plan;
  plan.start_time_of_day = 12 * 3600 + 34 * 60 + 56;
  plan.min_seconds = 30;
  plan.header = ClockHeader("ATLAS-TXT %03X Mo 12.05. %02d:%02d:%02d");
  const int sizes[] = {24, 3, 6, 10, 2,  16, 4, 8,  12, 5,  20, 3, 7,  2, 9, 24, 4, 6, 11, 3,
                       18, 2, 5, 8,  14, 4,  6, 22, 3,  10, 2,  7, 12, 5, 4, 16, 3, 9, 6,  24};
  int carousel_count = 0;
  for (int m = 1; m <= 8; ++m) {
    for (int i = 0; i < 50; ++i) {
      const int number = DecimalPage(m, i);
      if (i % 10 == 5) {
        const int size = sizes[carousel_count++];
        fixture::ServicePage page = Carousel(station, number, size);
        page.slots = (size + 5) / 6;
        plan.pages.push_back(page);
      } else {
        plan.pages.push_back(SinglePage(station, number));
      }
    }
  }
  return plan;
}

bool SimpleService(const std::string& folder, const std::string& file, const std::string& label) {
  Recording rec;
  const int pages[][2] = {{1, 0x00}, {1, 0x01}, {1, 0x02}, {2, 0x00}, {2, 0x01}};
  for (int pass = 0; pass < 2; ++pass) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "12:34:%02d", 56 + pass);
    for (const auto& pg : pages) {
      const std::string number = PageText(pg[0], pg[1]);
      rec.Add(
          {pg[0], pg[1], 0, true, {label + " " + number, "", "Text of " + label + " " + number}},
          Header(label + " " + number + " Mi 16.12.", clock));
    }
    rec.Fillers({1, 2}, Header(label + " 1FF Mi 16.12.", clock));
  }
  return rec.Write(folder + "/" + file);
}

// Magazine 5 sends 501..503 with every row, then 515 without rows 1 and 3
// and 516 with rows 5..8 only, back to back; none has the erase bit, as
// some services send. Magazine 1 sends a page in between.
bool RowGaps(const std::string& folder) {
  Recording rec;
  for (int pass = 0; pass < 2; ++pass) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "10:15:%02d", 30 + pass);
    for (int page : {0x01, 0x02, 0x03, 0x15, 0x16}) {
      const std::string number = PageText(5, page);
      std::vector<std::string> rows(23);
      for (int r = 1; r <= 23; ++r) {
        const bool sent = page == 0x15   ? (r != 1 && r != 3)
                          : page == 0x16 ? (r >= 5 && r <= 8)
                                         : true;
        if (sent) rows[r - 1] = "ROWGAPS " + number + " row " + std::to_string(r);
      }
      rec.Add({5, page, 0, false, rows}, Header("ROWGAPS " + number + " 12.01.", clock));
      if (page == 0x02) {
        rec.Add({1, 0x00, 0, false, {"ROWGAPS index", "", "Text of 100"}},
                Header("ROWGAPS 100 12.01.", clock));
      }
    }
    rec.Fillers({1, 5}, Header("ROWGAPS 5FF 12.01.", clock));
  }
  return rec.Write(folder + "/rowgaps.t42");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [FILE...]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  auto service = [&folder](std::function<fixture::ServicePlan()> plan, const char* file) {
    return [plan, file, &folder] {
      return WritePackets(folder + "/" + file, fixture::WriteService(plan()));
    };
  };
  struct Fixture {
    std::function<bool()> write;
    bool in_source_tree;  // small enough to keep
  };
  const std::map<std::string, Fixture> fixtures = {
      {"northtxt.t42", {[&] { return NorthTxt(folder); }, true}},
      {"sudtext.t42", {[&] { return SimpleService(folder, "sudtext.t42", "SUDTEXT"); }, true}},
      {"arte.t42", {[&] { return SimpleService(folder, "arte.t42", "ARTE-TNT"); }, true}},
      {"rowgaps.t42", {[&] { return RowGaps(folder); }, true}},
      {"albion.t42", {service(Albion, "albion.t42"), false}},
      {"wessex.t42", {service(Wessex, "wessex.t42"), false}},
      {"atlas.t42", {service(Atlas, "atlas.t42"), false}},
  };
  std::vector<std::string> wanted(argv + 2, argv + argc);
  if (wanted.empty()) {
    for (const auto& [name, fixture] : fixtures) {
      if (fixture.in_source_tree) wanted.push_back(name);
    }
  }
  for (const std::string& name : wanted) {
    const auto it = fixtures.find(name);
    if (it == fixtures.end()) {
      std::fprintf(stderr, "%s: no fixture named %s\n", argv[0], name.c_str());
      return 2;
    }
    if (!it->second.write()) {
      std::fprintf(stderr, "%s: cannot write %s into %s\n", argv[0], name.c_str(), folder.c_str());
      return 1;
    }
  }
  return 0;
}
