// Exporting a big cache: 900 pages of one station (a tenth of them carousels
// of four subpages; text in colours, national letters, double-height
// headlines, mosaic pictures, concealed answers) written out in each format.
// Items are pages; the bar for the web site is 900 pages in under 10 s on
// one core, that is above 90 pages a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "archive/archive_command.h"
#include "archive/page_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 900;

// Page values of a busy service: 100..899 and the hexadecimal pages above
// 1A0 up to 900 in all.
std::vector<uint16_t> PageValues() {
  std::vector<uint16_t> pages;
  for (int m = 1; m <= 8; ++m) {
    for (int tens = 0; tens < 10; ++tens)
      for (int units = 0; units < 10; ++units)
        pages.push_back(static_cast<uint16_t>(m << 8 | tens << 4 | units));
  }
  for (uint16_t v = 0x1A0; pages.size() < kPages; ++v) pages.push_back(v);
  return pages;
}

archive::FixturePage BusyPage(uint16_t page, int subpage, int index) {
  archive::FixturePage p;
  p.page = page;
  p.subcode = static_cast<uint16_t>(subpage);
  p.header = "ARCHIV " + std::to_string(page >> 8) + " Mo 12.05. 12:00:00";
  p.rows.assign(23, "");
  p.rows[0] =
      "\x04\x1D\x03\x0D"
      "Nachrichten aus aller Welt " +
      std::to_string(index);
  p.rows[2] = "\x07Grüße aus Köln: Straße gesperrt, 25° heiß";
  for (int r = 4; r < 14; ++r) {
    std::string mosaic = "\x12\x1E";
    for (int c = 0; c < 16; ++c)
      mosaic += static_cast<char>(0x20 + ((index * 7 + r * 3 + c * 5) % 0x3F) % 0x20);
    mosaic += "\x1A\x16";
    for (int c = 0; c < 10; ++c) mosaic += static_cast<char>(0x60 + (index + r + c) % 0x20);
    mosaic +=
        "\x07"
        "Text";
    p.rows[r] = mosaic;
  }
  p.rows[15] = "\x06Börse: DAX 15.234 Punkte, Euro 1,08 $";
  p.rows[17] =
      "\x02Rätsel:\x18"
      "Lösung auf Seite 150";
  p.rows[19] =
      "\x08\x01"
      "Eilmeldung"
      "\x09\x07 siehe 101 und 200";
  p.rows[22] =
      "\x01Nachr.\x02"
      "200 \x03Sport 300 \x06Wetter 400";
  return p;
}

class BigCache {
 public:
  BigCache() {
    home_ = fs::temp_directory_path() / ("miralux-bench-archive-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    archive::WriteFixtureSetup(home_);
    int index = 0;
    for (uint16_t page : PageValues()) {
      const int subpages = index % 10 == 0 ? 4 : 1;
      std::vector<miralux::PageImage> records;
      for (int s = 1; s <= subpages; ++s)
        records.push_back(archive::MakePageImage(BusyPage(page, subpages > 1 ? s : 0, index)));
      archive::WriteFixturePageFile(home_, "ARCHIV", page, records);
      ++index;
    }
  }
  ~BigCache() { fs::remove_all(home_); }
  const fs::path& home() const { return home_; }

 private:
  fs::path home_;
};

void BM_ExportBigCache(benchmark::State& state, const char* format) {
  static BigCache cache;
  const fs::path out = cache.home().parent_path() /
                       ("miralux-bench-export-" + std::to_string(::getpid()) + "-" + format);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    std::ostringstream said, errors;
    const int status = archive::RunArchiveCommand(
        {"export", "--home", cache.home().string(), "--format", format, out.string()}, said,
        errors);
    if (status != 0) state.SkipWithError(errors.str().c_str());
  }
  fs::remove_all(out);
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["pages_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kPages), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ExportBigCache, html, "html")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportBigCache, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportBigCache, t42, "t42")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportBigCache, tti, "tti")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportBigCache, txt, "txt")->Unit(benchmark::kMillisecond);

}  // namespace
