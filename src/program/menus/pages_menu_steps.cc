/*
 * Handles page numbers as three-character text, which sorts like the hexadecimal value, and
 * converts them only to count or to index a list.
 */
#include "program/menus/pages_menu_steps.h"

namespace miralux {

namespace {

bool Wanted(const PageTable& list, const PageNumber& page) {
  return list[PageTableIndex(PageValue(page))] != 0;
}

}  // namespace

uint16_t StepStoredPage(PageNumber& page, int direction, const PageTable& list,
                        const StoredPageLoader& load) {
  // The loop steps before it loads, so a backward search from "100" tries "8FE" first.
  if (direction < 0 && page == "100") page = "8FF";
  uint16_t count = 0;
  do {
    if (direction > 0) {
      page = page < "8FF" ? PageText(PageValue(page) + 1) : PageNumber("100");
    } else if (page > "100") {
      page = PageText(PageValue(page) - 1);
    }
    // "100" is loaded even when unlisted because it ends the loop, so the count always belongs to
    // the page left in `page`.
    count = Wanted(list, page) || page == "100" ? load(page) : 0;
  } while (count == 0 && page != "100");
  return count;
}

StationChoices StationChooserEntries(const StationTableRecords& table, const std::string& browsed) {
  StationChoices choices;
  int i = 1;
  while (i <= kStationCount && table[i].name > "000") choices.names.push_back(table[i++].name);
  // With all 30 entries in use the extra line is the files of no station.
  choices.names.push_back(i <= kStationCount ? table[i].name : std::string());
  for (size_t line = 0; line < choices.names.size(); ++line) {
    if (choices.names[line] == browsed) {
      choices.highlighted = static_cast<uint16_t>(line + 1);
      break;
    }
  }
  return choices;
}

bool PagesMenuTakesPage(const PageNumber& text) {
  // As text "1A*" lies inside the range, so only the wildcard check turns it away.
  return text.size() == 3 && text >= "100" && text < "8FF" && text.find('*') == std::string::npos;
}

}  // namespace miralux
