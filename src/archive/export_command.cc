#include "archive/export_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "archive/command_line.h"
#include "archive/html_export.h"
#include "archive/page_cells.h"
#include "archive/page_picture.h"
#include "archive/progress.h"
#include "archive/t42_export.h"
#include "archive/tti_export.h"
#include "archive/txt_export.h"
#include "host/glyphs.h"
#include "host/png_file.h"
#include "program/acquisition/title_list.h"
#include "program/display/code_page_437.h"
#include "program/display/national_glyphs.h"
#include "program/driver/page_number.h"

namespace archive {

namespace fs = std::filesystem;

namespace {

bool ParsePage(const std::string& text, uint16_t& page) {
  if (text.size() != 3 || text[0] < '1' || text[0] > '8') return false;
  for (char c : text.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  page = miralux::PageValue(upper);
  return true;
}

bool ParseRange(const std::string& text, uint16_t& first, uint16_t& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return ParsePage(text, first) && ParsePage(text, last);
  return ParsePage(text.substr(0, dash), first) && ParsePage(text.substr(dash + 1), last) &&
         first <= last;
}

// The pages of one station that are read whole.
struct StationPages {
  const StationFiles* station;
  std::map<uint16_t, std::vector<miralux::PageImage>> pages;
};

// Everything an export writes, one station after the other.
class Writer {
 public:
  Writer(const fs::path& out, const ScreenLook& look, std::ostream& err)
      : out_(out), look_(look), err_(err) {}
  virtual ~Writer() = default;

  // False once a file could not be written (said on `err`).
  bool ok() const { return ok_; }
  virtual void Station(const StationPages& station) = 0;
  virtual void Page(const StationPages& station, uint16_t page,
                    const std::vector<miralux::PageImage>& subpages) = 0;
  virtual void Finish() {}

 protected:
  void Write(const fs::path& path, const std::string& bytes) {
    if (!ok_) return;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) Failed(path);
  }
  void Failed(const fs::path& path) {
    if (ok_) err_ << "miralux: cannot write " << path.string() << "\n";
    ok_ = false;
  }
  fs::path Folder(const StationPages& s) const { return out_ / StationFolder(*s.station); }

  fs::path out_;
  ScreenLook look_;
  std::ostream& err_;
  bool ok_ = true;
};

class TextWriter : public Writer {
 public:
  using Writer::Writer;
  void Station(const StationPages&) override {}
  void Page(const StationPages& s, uint16_t page,
            const std::vector<miralux::PageImage>& subpages) override {
    Write(Folder(s) / (miralux::PageText(page) + ".txt"), PageText(subpages));
  }
};

class TtiWriter : public Writer {
 public:
  using Writer::Writer;
  void Station(const StationPages&) override {}
  void Page(const StationPages& s, uint16_t page,
            const std::vector<miralux::PageImage>& subpages) override {
    Write(Folder(s) / (miralux::PageText(page) + ".tti"), TtiFile(s.station->name, page, subpages));
  }
};

class PngWriter : public Writer {
 public:
  using Writer::Writer;
  void Station(const StationPages&) override {}
  void Page(const StationPages& s, uint16_t page,
            const std::vector<miralux::PageImage>& subpages) override {
    for (size_t i = 0; i < subpages.size() && ok_; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%03X-%02d.png", page, static_cast<int>(i + 1));
      const fs::path path = Folder(s) / name;
      std::error_code ec;
      fs::create_directories(path.parent_path(), ec);
      std::string error;
      if (!host::WritePngFile(PagePicture(DecodePage(subpages[i]), look_), path, &error))
        Failed(path);
    }
  }
};

// One stream per station, written once its last page is in.
class T42Writer : public Writer {
 public:
  using Writer::Writer;
  void Station(const StationPages&) override {}
  void Page(const StationPages& s, uint16_t page, const std::vector<miralux::PageImage>&) override {
    if (page == s.pages.rbegin()->first)
      Write(out_ / (StationFolder(*s.station) + ".t42"), StationStream(WithTopTables(s.pages)));
  }
};

// A title of the station's title list in the letters of its page.
std::string TitleText(const miralux::TitleEntry& entry, miralux::NationalSet set) {
  std::string text;
  for (int i = 5; i < 17; ++i) {
    const uint8_t code = entry[i];
    const auto national =
        std::find(miralux::kNationalGlyphCodes.begin(), miralux::kNationalGlyphCodes.end(), code);
    const char32_t letter =
        national != miralux::kNationalGlyphCodes.end()
            ? miralux::LettersOf(set)[national - miralux::kNationalGlyphCodes.begin()]
            : miralux::Cp437ToUnicode(code);
    host::AppendUtf8(letter, text);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class HtmlWriter : public Writer {
 public:
  using Writer::Writer;
  void Station(const StationPages& s) override {
    station_ = HtmlStation{s.station->name, StationFolder(*s.station), {}};
    for (const auto& [page, subpages] : s.pages) station_.pages.insert(page);
    std::map<uint16_t, std::string> titles;
    for (const miralux::TitleEntry& entry : ReadTitleList(*s.station)) {
      const uint16_t page = miralux::PageValue(miralux::TitlePage(entry));
      const auto found = s.pages.find(page);
      if (found == s.pages.end()) continue;
      const std::string title = TitleText(entry, DecodePage(found->second.front()).set);
      if (!title.empty()) titles.emplace(page, title);
    }
    std::vector<HtmlListEntry> entries;
    for (const auto& [page, subpages] : s.pages) {
      const auto title = titles.find(page);
      entries.push_back(
          {page, title != titles.end() ? title->second : FirstWords(subpages.front())});
    }
    Write(Folder(s) / "index.html", HtmlStationIndex(station_, entries));
    Write(Folder(s) / "pages.js", HtmlPageList(station_.pages));
    site_.push_back({s.station->name, station_.folder, s.pages.size()});
  }
  void Page(const StationPages& s, uint16_t page,
            const std::vector<miralux::PageImage>& subpages) override {
    Write(Folder(s) / (miralux::PageText(page) + ".html"), HtmlPage(station_, page, subpages));
  }
  void Finish() override {
    Write(out_ / "index.html", HtmlSiteIndex(site_));
    Write(out_ / "miralux.css", HtmlStyle(look_));
    Write(out_ / "miralux.js", HtmlScript());
  }

 private:
  HtmlStation station_;
  std::vector<HtmlSiteEntry> site_;
};

std::unique_ptr<Writer> MakeWriter(ExportFormat format, const fs::path& out, const ScreenLook& look,
                                   std::ostream& err) {
  switch (format) {
    case ExportFormat::kHtml:
      return std::make_unique<HtmlWriter>(out, look, err);
    case ExportFormat::kPng:
      return std::make_unique<PngWriter>(out, look, err);
    case ExportFormat::kT42:
      return std::make_unique<T42Writer>(out, look, err);
    case ExportFormat::kTti:
      return std::make_unique<TtiWriter>(out, look, err);
    case ExportFormat::kTxt:
      return std::make_unique<TextWriter>(out, look, err);
  }
  return nullptr;
}

const char* FormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::kHtml:
      return "html";
    case ExportFormat::kPng:
      return "png";
    case ExportFormat::kT42:
      return "t42";
    case ExportFormat::kTti:
      return "tti";
    case ExportFormat::kTxt:
      return "txt";
  }
  return "";
}

}  // namespace

std::string ExportUsage() {
  return "Usage: miralux export [--home DIR] [--station NAME]... [--pages FROM-TO]\n"
         "                      --format html|png|t42|tti|txt OUT\n"
         "\n"
         "Writes the saved pages of the home folder's stations into the folder OUT\n"
         "(made when missing), straight from the page files: no program runs.\n"
         "\n"
         "Options:\n"
         "  --home DIR           the home folder (default: as for running the program)\n"
         "  --station NAME       only this station (again for more); default: all\n"
         "  --pages FROM-TO      only these pages, e.g. 100-199 or 300; default: all\n"
         "  --format FORMAT      html: a web site that works offline, OUT/index.html;\n"
         "                       png: a picture per subpage, OUT/STATION/100-01.png;\n"
         "                       t42: a packet stream per station, OUT/STATION.t42, that\n"
         "                       miralux --source t42:FILE --loop receives again;\n"
         "                       tti: a TTI page file per page, OUT/STATION/100.tti;\n"
         "                       txt: UTF-8 text per page, OUT/STATION/100.txt, 24 lines\n"
         "                       a subpage and an empty line after each\n"
         "  --help\n"
         "\n"
         "Exit status: 0 when every page was exported, 1 when damaged page files were\n"
         "skipped (each is named), 2 for a bad command line, a missing home folder, an\n"
         "unknown station or an output that cannot be written.\n";
}

bool ParseExportOptions(const std::vector<std::string>& args, ExportOptions& options,
                        std::string& error) {
  ArgReader reader(args);
  while (!reader.Done()) {
    const std::string name = reader.Take();
    std::string value;
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--home" || name == "--station" || name == "--pages" || name == "--format") {
      if (!reader.Value(value, error)) return false;
      if (name == "--home") {
        options.home = value;
      } else if (name == "--station") {
        options.stations.push_back(value);
      } else if (name == "--pages") {
        if (!ParseRange(value, options.first, options.last)) {
          error = "--pages needs FROM-TO, page numbers 100..8FF, not \"" + value + "\"";
          return false;
        }
      } else {
        static const std::pair<const char*, ExportFormat> kFormats[] = {
            {"html", ExportFormat::kHtml},
            {"png", ExportFormat::kPng},
            {"t42", ExportFormat::kT42},
            {"tti", ExportFormat::kTti},
            {"txt", ExportFormat::kTxt}};
        options.format_given = false;
        for (const auto& [text, format] : kFormats) {
          if (value == text) {
            options.format = format;
            options.format_given = true;
          }
        }
        if (!options.format_given) {
          error = "unknown format \"" + value + "\" (use html, png, t42, tti or txt)";
          return false;
        }
      }
    } else if (name.rfind("-", 0) == 0) {
      error = "unknown option \"" + name + "\" (see miralux export --help)";
      return false;
    } else if (options.out.empty()) {
      options.out = name;
    } else {
      error = "one output folder only, not also \"" + name + "\"";
      return false;
    }
  }
  if (options.help) return true;
  if (!options.format_given) {
    error = "export needs --format html, png, t42, tti or txt";
    return false;
  }
  if (options.out.empty()) {
    error = "export needs an output folder (see miralux export --help)";
    return false;
  }
  return true;
}

int RunExport(const ExportOptions& options, std::ostream& out, std::ostream& err, bool progress) {
  HomeArchive archive;
  std::vector<const StationFiles*> stations;
  if (!SelectStations(options.home, options.stations, archive, stations, err)) return kExportFailed;
  const fs::path folder = options.out;
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    err << "miralux: " << folder.string() << " is no folder\n";
    return kExportFailed;
  }
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    err << "miralux: cannot make the folder " << folder.string() << "\n";
    return kExportFailed;
  }

  size_t total = 0;
  for (const StationFiles* s : stations) {
    for (const auto& [page, path] : s->pages)
      total += page >= options.first && page <= options.last;
  }
  const ScreenLook look{archive.settings.BrightColours, archive.settings.EightDotCharacters};
  std::unique_ptr<Writer> writer = MakeWriter(options.format, folder, look, err);
  Progress bar(err, progress);
  size_t done = 0, exported = 0, damaged = 0;
  for (const StationFiles* s : stations) {
    StationPages pages{s, {}};
    for (const auto& [page, path] : s->pages) {
      if (page < options.first || page > options.last) continue;
      std::vector<miralux::PageImage> records;
      std::string error;
      if (ReadPageFile(path, records, error)) {
        pages.pages.emplace(page, std::move(records));
      } else {
        bar.Clear();
        err << "miralux: skipped damaged page file " << path.string() << ": " << error << "\n";
        ++damaged;
        ++done;
      }
    }
    if (pages.pages.empty()) continue;
    writer->Station(pages);
    for (const auto& [page, subpages] : pages.pages) {
      if (!writer->ok()) break;
      writer->Page(pages, page, subpages);
      bar.Update(++done, total, std::string("exported as ") + FormatName(options.format));
      ++exported;
    }
  }
  writer->Finish();
  bar.Clear();
  if (!writer->ok()) return kExportFailed;
  out << exported << (exported == 1 ? " page" : " pages") << " of " << stations.size()
      << (stations.size() == 1 ? " station" : " stations") << " exported as "
      << FormatName(options.format) << " to " << folder.string() << "\n";
  return damaged > 0 ? kExportDamaged : kExportDone;
}

}  // namespace archive
