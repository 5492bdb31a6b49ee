// The parts of the pages menu that decide rather than draw: which page the
// next/previous stored page commands end on, which stations the station
// chooser lists, and which typed page numbers the menu takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/driver/page_number.h"
#include "program/files/station_table.h"

namespace miralux {

// Loads the stored page `page` and returns its subpage count (0 = no file).
using StoredPageLoader = std::function<uint16_t(const PageNumber&)>;

// Steps `page` one number at a time (direction +1 or -1, hexadecimal numbers
// included) until `load` finds a file or the search reaches "100". Only pages
// wanted in `list` are loaded, and "100" always is. Forward, "8FF" wraps to
// "100"; backward, a search from "100" starts over at "8FF", which is itself
// never loaded. Returns the count of the page the search ended on.
uint16_t StepStoredPage(PageNumber& page, int direction, const PageTable& list,
                        const StoredPageLoader& load);

// The station chooser's lines: the table's names from entry 1 on while they
// are usable (greater than "000"), then the first unusable one (usually the
// empty name of the pages saved while no station was known). `highlighted`
// is the 1-based line of `browsed`, 1 when it is not listed.
struct StationChoices {
  std::vector<std::string> names;
  uint16_t highlighted = 1;
};
StationChoices StationChooserEntries(const StationTableRecords& table, const std::string& browsed);

// A page number typed in the pages menu is shown when it lies in 100..8FE
// and names one page (no wildcard).
bool PagesMenuTakesPage(const PageNumber& text);

}  // namespace miralux
