// Writes the small T42 recordings of tests/data/collection: services the
// station table does not know, as real ones look (meant to be looped).
//   make_collection_fixtures FOLDER
// - northtxt.t42: a UK-style service without TOP, clock as hh:mm/ss, a
//   carousel without the erase bit, one subpage per pass;
// - sudtext.t42: another service without TOP and a name of its own;
// - arte.t42: pages headed "ARTE-TNT", as the real service heads them.
#include <cstdio>
#include <string>
#include <vector>

#include "broadcast/packet_format.h"

namespace {

using broadcast::Packet;

struct Page {
  int magazine, page;
  uint16_t subcode;
  bool erase;
  std::vector<std::string> rows;  // rows 1.. (empty string: not sent)
};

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
  bool Write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    for (const Packet& p : packets_) std::fwrite(p.data(), 1, p.size(), f);
    return std::fclose(f) == 0;
  }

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!NorthTxt(folder) || !SimpleService(folder, "sudtext.t42", "SUDTEXT") ||
      !SimpleService(folder, "arte.t42", "ARTE-TNT")) {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
