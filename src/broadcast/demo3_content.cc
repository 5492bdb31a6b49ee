// The programme of the third demo station, "ORBIT": a service built the way
// real broadcasters send teletext rather than the way a tidy generator
// would. Everything is made up; the habits are real ones:
// - carousels numbered with gaps (1, 3..12, 15, 34) or with times of day,
//   a page that only ever carries subpage 0005, pages sent with subpage 1
//   only (one with an MPT count of 1), a subpage always cut short, an MPT
//   that promises more subpages than are sent;
// - a carousel sent back to back, each subpage 70 ms after the one before;
// - a carousel sent without the erase bit, its subpages carrying different
//   rows;
// - short pages whose headers follow 4..8 packets apart, and noise headers
//   with page numbers that do not exist and garbled text;
// - the clock as " 2127:11" in magazine 4, no clock on page 300, the station
//   name four columns later in magazine 5;
// - TOP that announces pages never sent, and a BTT link back to 1F0.
#include <string>
#include <string_view>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/demo_top.h"
#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"
#include "broadcast/teletext_text.h"

namespace broadcast {
namespace {

class Writer {
 public:
  explicit Writer(DemoPlan& plan) : plan_(plan) {}

  DemoPage& Page(int number, uint8_t kind, std::string title = {}) {
    DemoPage page;
    page.number = number;
    page.top_kind = kind;
    page.title = std::move(title);
    plan_.pages.push_back(std::move(page));
    return plan_.pages.back();
  }

  DemoSubpage& Sub(DemoPage& page, int subcode = -1) {
    page.subpages.emplace_back();
    page.subpages.back().subcode = subcode;
    return page.subpages.back();
  }

  void Row(DemoPage& page, DemoSubpage& sub, int row, std::string_view markup) {
    std::string bytes = EncodeTeletextText(markup);
    if (bytes.size() > 40) {
      plan_.problems.push_back("page " + std::to_string(page.number) + " row " +
                               std::to_string(row) + " too long: " + std::string(markup));
    }
    bytes.resize(40, ' ');
    for (char& c : bytes) c = static_cast<char>(AddOddParity(static_cast<uint8_t>(c)));
    sub.rows[row] = std::move(bytes);
  }

  // The frame every ORBIT page has: title bar, headline, footer.
  void Frame(DemoPage& page, DemoSubpage& sub, std::string_view section,
             std::string_view headline) {
    Row(page, sub, 1, "{b}{nbg}{y}ORBIT{w}text  {c}" + std::string(section));
    Row(page, sub, 3, "{dh}{w}" + std::string(headline));
    Row(page, sub, 23, "{r}News 200{g}Guide 300{y}Sport 400{c}Index 100");
  }

  // Body text from row `first` on.
  void Text(DemoPage& page, DemoSubpage& sub, int first,
            std::initializer_list<std::string_view> lines) {
    int r = first;
    for (std::string_view line : lines) {
      if (!line.empty()) Row(page, sub, r, line);
      ++r;
    }
  }

 private:
  DemoPlan& plan_;
};

std::string Num(int n) { return std::to_string(n); }

std::string PageText(int number) {
  static const char kHex[] = "0123456789ABCDEF";
  return {kHex[number >> 8], kHex[(number >> 4) & 0xF], kHex[number & 0xF]};
}

// Subcode of a time of day hh:mm, as some services number their carousels.
int TimeSubcode(int hh, int mm) {
  return (mm % 10) | ((mm / 10) << 4) | ((hh % 10) << 7) | ((hh / 10) << 11);
}

// A simple story page.
void Story(Writer& w, int number, std::string_view section, std::string_view headline,
           std::initializer_list<std::string_view> text,
           HeaderStyle style = HeaderStyle::kStandard) {
  DemoPage& p = w.Page(number, kTopNormal);
  p.header_style = style;
  DemoSubpage& s = w.Sub(p);
  w.Frame(p, s, section, headline);
  w.Text(p, s, 6, text);
}

void Magazine1(Writer& w) {
  {
    DemoPage& p = w.Page(0x100, kTopBlock, "Index");
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Index", "Welcome to ORBIT");
    w.Text(p, s, 6,
           {"{w}News ....................... {y}200", "{w}TV guide ................... {y}300",
            "{w}Sport ...................... {y}400", "{w}Weather .................... {y}500",
            "{w}Quick pages ................ {y}600", "", "{c}Help pages ................ {y}110"});
  }
  Story(w, 0x101, "About", "About ORBIT",
        {"{w}ORBIT text is a made-up service", "{w}for testing teletext receivers."});
  for (int i = 2; i <= 9; ++i) {
    Story(w, 0x100 + i, "Help", "Help page " + Num(i),
          {"{w}This page explains part " + Num(i) + " of the", "{w}service. Nothing to see here."});
  }
  {
    DemoPage& p = w.Page(0x110, kTopGroup, "Help");
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Help", "Help pages");
    w.Text(p, s, 6, {"{w}Help pages are 102 to 109."});
  }
  // TOP lists these two, but they never go out.
  for (int number : {0x120, 0x121}) {
    DemoPage& p = w.Page(number, kTopNormal);
    p.on_air = false;
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Gone", "Page " + PageText(number));
  }
}

void Magazine2(Writer& w) {
  {
    DemoPage& p = w.Page(0x200, kTopBlock, "News");
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "News", "Headlines");
    w.Text(p, s, 6,
           {"{w}Harbour bridge opens ....... {y}201", "{w}Rail timetable changes ..... {y}202",
            "{w}New library in town ........ {y}203", "{w}Night market returns ....... {y}204"});
  }
  const char* heads[] = {"Harbour bridge opens", "Rail timetable changes", "New library in town",
                         "Night market returns", "Storm damage repaired",  "School year starts",
                         "Ferry runs all night", "Museum gets a roof",     "City run record",
                         "Airport adds a route", "Park bench count",       "Tram line extended"};
  for (int i = 0; i < 12; ++i) {
    Story(w, 0x200 + ((i + 1) / 10) * 16 + (i + 1) % 10, "News", heads[i],
          {"{w}Story " + Num(i + 1) + " of the day. More text", "{w}follows in the next bulletin.",
           "", "{c}Back to the headlines: 200"});
  }
}

void Magazine3(Writer& w) {
  {  // no clock in this page's header
    DemoPage& p = w.Page(0x300, kTopBlock, "TV guide");
    p.header_style = HeaderStyle::kNoClock;
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Guide", "TV guide");
    w.Text(p, s, 6,
           {"{w}Tonight ............... {y}310", "{w}By the hour ........... {y}320",
            "{w}Films ................. {y}330", "{w}Late night ............ {y}370"});
  }
  {  // subcodes with gaps: 1, 3..12, 15, 34
    DemoPage& p = w.Page(0x310, kTopNormalMulti, "Tonight");
    std::vector<int> codes = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 34};
    for (size_t i = 0; i < codes.size(); ++i) {
      DemoSubpage& s = w.Sub(p, CarouselSubcode(codes[i]));
      w.Frame(p, s, "Tonight", "Tonight " + Num(static_cast<int>(i) + 1) + "/13");
      w.Text(p, s, 6,
             {"{y}" + Num(18 + static_cast<int>(i) / 2) + "." + (i % 2 ? "30" : "00") +
              " {w}Programme " + Num(codes[i])});
    }
  }
  {  // subcodes that are times of day
    DemoPage& p = w.Page(0x320, kTopNormalMulti, "By the hour");
    const int times[][2] = {{8, 0}, {12, 30}, {18, 45}, {20, 15}};
    for (const auto& t : times) {
      DemoSubpage& s = w.Sub(p, TimeSubcode(t[0], t[1]));
      w.Frame(p, s, "Guide", "From " + Num(t[0]) + ":" + (t[1] < 10 ? "0" : "") + Num(t[1]));
      w.Text(p, s, 6, {"{w}What is on from " + Num(t[0]) + " o'clock."});
    }
  }
  {  // only ever subpage 0005
    DemoPage& p = w.Page(0x330, kTopNormalMulti, "Films");
    DemoSubpage& s = w.Sub(p, CarouselSubcode(5));
    w.Frame(p, s, "Films", "Film of the week");
    w.Text(p, s, 6, {"{w}This page only ever carries", "{w}subpage 0005."});
  }
  {  // announced with subpages, sent with subpage 1 only
    DemoPage& p = w.Page(0x340, kTopNormalMulti, "Series");
    DemoSubpage& s = w.Sub(p, CarouselSubcode(1));
    w.Frame(p, s, "Series", "Series 1/1");
    w.Text(p, s, 6, {"{w}Subpage 1 and no other."});
  }
  {  // subpage 1 with an MPT count of 1
    DemoPage& p = w.Page(0x341, kTopNormalMulti, "Soaps");
    p.mpt_count = 1;
    DemoSubpage& s = w.Sub(p, CarouselSubcode(1));
    w.Frame(p, s, "Soaps", "Soaps 1/1");
    w.Text(p, s, 6, {"{w}The MPT counts one subpage."});
  }
  {  // subpage 3 is always cut short by the next header
    DemoPage& p = w.Page(0x350, kTopNormalMulti, "Music");
    for (int i = 1; i <= 4; ++i) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Music", "Music " + Num(i) + "/4");
      w.Text(p, s, 6, {"{w}Chart place " + Num(i), "", "{w}Second line", "", "{w}Third line"});
      if (i == 3) s.rows_sent = 3;
    }
  }
  {  // the MPT promises 6 subpages, 3 are sent
    DemoPage& p = w.Page(0x360, kTopNormalMulti, "Radio");
    p.mpt_count = 6;
    for (int i = 1; i <= 3; ++i) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Radio", "Radio " + Num(i) + "/6");
      w.Text(p, s, 6, {"{w}Station " + Num(i)});
    }
  }
  {  // back to back: all five subpages in every pass
    DemoPage& p = w.Page(0x370, kTopNormalMulti, "Late night");
    p.burst = true;
    for (int i = 1; i <= 5; ++i) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Late night", "Late night " + Num(i) + "/5");
      for (int r = 6; r <= 20; r += 2) {
        w.Row(p, s, r, "{w}Late programme " + Num(i) + " line " + Num(r));
      }
    }
  }
  {  // no erase bit, and each subpage carries other rows
    DemoPage& p = w.Page(0x380, kTopNormalMulti, "Quiz");
    p.erase = false;
    for (int i = 1; i <= 4; ++i) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Quiz", "Quiz " + Num(i) + "/4");
      // Subpage i fills rows 5 + 3i .. 7 + 3i only: a receiver that keeps
      // old rows shows the questions of the subpages before.
      w.Text(p, s, 5 + 3 * i,
             {"{y}Question " + Num(i), "{w}Answer on subpage " + Num(i), "{c}..."});
    }
  }
}

void Magazine4(Writer& w) {
  // Every header of this magazine has its clock as hhmm:ss.
  {
    DemoPage& p = w.Page(0x400, kTopBlock, "Sport");
    p.header_style = HeaderStyle::kOddClock;
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Sport", "Sport");
    w.Text(p, s, 6, {"{w}Results ........ {y}401", "{w}Tables ......... {y}420"});
  }
  for (int i = 1; i <= 10; ++i) {
    Story(w, 0x400 + (i / 10) * 16 + i % 10, "Sport", "Result " + Num(i),
          {"{w}Home " + Num(i % 4) + " : " + Num(i % 3) + " Away"}, HeaderStyle::kOddClock);
  }
  {
    DemoPage& p = w.Page(0x420, kTopNormalMulti, "Tables");
    p.header_style = HeaderStyle::kOddClock;
    for (int i = 1; i <= 3; ++i) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Tables", "League " + Num(i) + "/3");
      w.Text(p, s, 6, {"{w}1. Harbour  30", "{w}2. Hill     28", "{w}3. River    27"});
    }
  }
}

void Magazine5(Writer& w) {
  // The station name four columns later in every header of this magazine.
  {
    DemoPage& p = w.Page(0x500, kTopBlock, "Weather");
    p.header_style = HeaderStyle::kNameLater;
    DemoSubpage& s = w.Sub(p);
    w.Frame(p, s, "Weather", "Weather");
    w.Text(p, s, 6, {"{w}Today .......... {y}501", "{w}The week ....... {y}520"});
  }
  for (int i = 1; i <= 12; ++i) {
    Story(w, 0x500 + (i / 10) * 16 + i % 10, "Weather", "Region " + Num(i),
          {"{w}Sunny spells, " + Num(10 + i) + " degrees."}, HeaderStyle::kNameLater);
  }
  {
    DemoPage& p = w.Page(0x520, kTopNormalMulti, "The week");
    p.header_style = HeaderStyle::kNameLater;
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday"};
    for (const char* day : days) {
      DemoSubpage& s = w.Sub(p);
      w.Frame(p, s, "Weather", day);
      w.Text(p, s, 6, {"{w}Dry and mild."});
    }
  }
}

void Magazine6(Writer& w) {
  // Short pages: a header and 3..7 rows, so headers follow 4..8 packets
  // apart.
  {
    DemoPage& p = w.Page(0x600, kTopBlock, "Quick pages");
    DemoSubpage& s = w.Sub(p);
    w.Row(p, s, 1, "{b}{nbg}{y}ORBIT{w}text  {c}Quick pages");
    w.Row(p, s, 3, "{w}Pages 601 to 639: one line each.");
    w.Row(p, s, 5, "{w}Quick 601 .. 639");
  }
  for (int i = 1; i <= 39; ++i) {
    const int number = 0x600 + (i / 10) * 16 + i % 10;
    DemoPage& p = w.Page(number, kTopNormal);
    DemoSubpage& s = w.Sub(p);
    const int rows = 3 + i % 5;  // 3..7
    for (int r = 1; r <= rows; ++r) {
      w.Row(p, s, r, "{w}Quick " + PageText(number) + " line " + Num(r));
    }
  }
}

// A link of the BTT link table: page digits, subcode 0, type.
std::string Link(int number, int type) {
  std::string e;
  for (int shift : {8, 4, 0}) e += static_cast<char>(Hamming84Encode((number >> shift) & 0xF));
  e.append(4, static_cast<char>(Hamming84Encode(0)));
  e += static_cast<char>(Hamming84Encode(static_cast<uint8_t>(type)));
  return e;
}

}  // namespace

void BuildDemo3(DemoPlan& plan) {
  plan.station_name = "ORBIT";
  plan.header_label = "ORBIT-TXT ";
  plan.serial = false;
  plan.page_turns = true;
  plan.noise_every = 23;
  plan.national_option = 0;  // English
  Writer w(plan);
  Magazine1(w);
  Magazine2(w);
  Magazine3(w);
  Magazine4(w);
  Magazine5(w);
  Magazine6(w);
  AddTopTables(plan, 0x1F1, {0x1F2});
  // A link table as some services send it: MPT, AIT, and a link of AIT type
  // back to the BTT itself.
  for (DemoPage& p : plan.pages) {
    if (p.number != kBttPage) continue;
    std::string links = Link(0x1F1, 1) + Link(0x1F2, 2) + Link(kBttPage, 2);
    links.resize(80, static_cast<char>(Hamming84Encode(0xF)));
    p.subpages[0].rows[21] = links.substr(0, 40);
    p.subpages[0].rows[22] = links.substr(40, 40);
  }
}

}  // namespace broadcast
