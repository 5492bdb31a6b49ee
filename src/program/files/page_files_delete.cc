// Deleting the page files of one station (or of all, with "*").
#include "program/acquisition/page_store.h"
#include "program/files/page_file.h"
#include "program/program.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

void PageFilesDelete(Program& p, const std::string& station) {
  WindowHandle box = OpenNoticeBox(p, 44, 8, WindowText(p, 5),
                                   MenuText(p, 286) + " " + station + " " + MenuText(p, 287));
  pc::Dos& dos = p.machine.dos();
  const std::string pattern = StationFileName(station) + "??.vtx";
  for (char m = '1'; m <= '8'; ++m) {
    const std::string folder = PageFileFolder(p.settings, m);
    pc::DosSearch search;
    // The search holds its matches, so deleting while it runs is safe.
    for (uint16_t e = dos.FindFirst(folder + "\\" + pattern, pc::kDosAttrAll, &search);
         e == pc::kDosOk; e = dos.FindNext(&search)) {
      dos.Delete(folder + "\\" + search.found.name);
    }
  }
  // Folders that still hold other files stay.
  for (char m = '1'; m <= '8'; ++m) dos.RemoveDirectory(PageFileFolder(p.settings, m));
  CloseWindow(p, box);
  ResetAllRecords(p, false);
}

}  // namespace miralux
