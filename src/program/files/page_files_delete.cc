// Deleting the page files of one station (or of all, with "*").
#include <cctype>

#include "program/acquisition/page_store.h"
#include "program/files/page_file.h"
#include "program/program.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Whether `name` is a file of the station whose file-name part is `stem`:
// stem + two hexadecimal digits (a page) or "AP" (the title list) + ".vtx".
// Nothing in the station's name is a wildcard, so "RTL2" never takes RTL's
// page 20 (RTL20.vtx).
bool IsStationFile(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + 6) return false;
  if (!SameLetters(name.substr(0, stem.size()), stem)) return false;
  if (!SameLetters(name.substr(stem.size() + 2), ".vtx")) return false;
  const std::string page = name.substr(stem.size(), 2);
  return (IsHexDigit(page[0]) && IsHexDigit(page[1])) || SameLetters(page, "AP");
}

}  // namespace

void PageFilesDelete(Program& p, const std::string& station) {
  WindowHandle box = OpenNoticeBox(p, 44, 8, WindowText(p, 5),
                                   MenuText(p, 286) + " " + station + " " + MenuText(p, 287));
  pc::Dos& dos = p.machine.dos();
  const bool every_station = station == "*";
  const std::string stem = StationFileName(station);
  for (char m = '1'; m <= '8'; ++m) {
    const std::string folder = PageFileFolder(p.settings, m);
    pc::DosSearch search;
    // The search holds its matches, so deleting while it runs is safe.
    for (uint16_t e = dos.FindFirst(folder + "\\*.vtx", pc::kDosAttrAll, &search); e == pc::kDosOk;
         e = dos.FindNext(&search)) {
      if (every_station || IsStationFile(search.found.name, stem))
        dos.Delete(folder + "\\" + search.found.name);
    }
  }
  // Folders that still hold other files stay.
  for (char m = '1'; m <= '8'; ++m) dos.RemoveDirectory(PageFileFolder(p.settings, m));
  CloseWindow(p, box);
  // The requests start afresh; the background collection goes on.
  ResetAllRecords(p, true);
}

}  // namespace miralux
