/*
 * Turns the wanted flags of the two scan lists into menu text, one block per list, reading the
 * acquisition state and the menu texts without changing either.
 */
#include "program/menus/page_overview.h"

#include "program/driver/page_number.h"
#include "program/program.h"

namespace miralux {
namespace {

void AddList(const Program& p, const ScanList& list, const std::string& heading,
             std::vector<std::string>& lines) {
  std::vector<uint16_t> pages;
  for (uint16_t n = kFirstPageValue; n <= 0x8FF; ++n) {
    if (list[PageTableIndex(n)].wanted) pages.push_back(n);
  }
  lines.push_back(", " + heading + " : " + std::to_string(pages.size()));
  // The leading comma leaves the key part of the line empty. Seven pages give a line of six and a
  // line of one; no pages give no line below the heading.
  for (size_t i = 0; i < pages.size(); i += 6) {
    std::string line = ",";
    for (size_t k = i; k < pages.size() && k < i + 6; ++k) {
      const uint16_t n = pages[k];
      line += p.acquisition.StationPageList[PageTableIndex(n)] ? "*" : " ";
      line += PageText(n) + ",";
    }
    lines.push_back(line);
  }
}

}  // namespace

std::vector<std::string> PageOverviewLines(Program& p) {
  std::vector<std::string> lines;
  AddList(p, p.acquisition.SingleList, p.ui.MenuTexts[305], lines);
  AddList(p, p.acquisition.MultiList, p.ui.MenuTexts[306], lines);
  return lines;
}

}  // namespace miralux
