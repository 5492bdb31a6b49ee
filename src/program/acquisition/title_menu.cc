// The title list as a menu to choose a page from.
#include <algorithm>

#include "program/acquisition/title_list.h"
#include "program/program.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"

namespace miralux {

// Leaves page and key as they were when the list is empty or no menu can be defined. Otherwise
// MenuRun reports the closing key, and page changes only when Enter closes the menu on a valid
// line.
void ChooseFromTitleList(Program& p, uint16_t x, uint16_t y, uint16_t height,
                         const std::string& station, PageNumber& page, KeyCode& key) {
  std::vector<TitleEntry> entries = TitleListRead(p, station.substr(0, 6));
  if (entries.empty()) {
    ShowMessage(p, 46, 8, 10);
    return;
  }
  const bool sorted = p.settings.SortTitleList;
  if (sorted) {
    std::stable_sort(entries.begin(), entries.end(), [](const TitleEntry& a, const TitleEntry& b) {
      return TitlePage(a) < TitlePage(b);
    });
  }
  const auto count = static_cast<uint16_t>(entries.size());
  MenuHandle menu = DefineMenu(p, 20, count, 1, 4, MenuText(p, 215), "");
  if (menu == 0) return;
  uint16_t line = 1;
  for (uint16_t i = 1; i <= count; ++i) {
    const TitleEntry& t = entries[i - 1];
    SetMenuLine(p, menu, i, ", " + std::string(t.begin() + 1, t.end()));
    const PageNumber title_page = TitlePage(t);
    if (sorted ? title_page <= page : title_page == page) line = i;
  }
  MenuRun(p, x, y, height, line, 15, 5, 0, 7, menu, 2, 2, {kKeyEnter, kKeyEsc}, key);
  if (key == kKeyEnter && line >= 1 && line <= count) page = TitlePage(entries[line - 1]);
  FreeMenu(p, menu);
}

}  // namespace miralux
