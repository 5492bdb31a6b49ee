// Pages as TTI page files, the text format teletext inserters and editors
// read: one file per page, every subpage after its own PN line, CR LF lines.
//
//   DE,<description>
//   PN,<magazine><two hex page digits><two decimal subpage digits>
//   SC,<subcode, four hex digits>
//   PS,<page status, four hex digits>
//   CT,<seconds>,T          (pages with subpages: the carousel's cycle)
//   OL,<row>,<40 characters>
//
// Page status bits: 15 transmit the page, 14 erase page (C4), 0..6 the
// control bits C5..C11, 7..9 the national option C12, C13, C14. Row text is
// 7-bit teletext: spacing attributes 0x00..0x1F are written as ESC (0x1B)
// followed by the code plus 0x40. Rows 1..23 are written, blank ones left
// out; the header row is the inserter's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"

namespace archive {

// The control bits of a stored subpage as a TTI page status.
uint16_t TtiPageStatus(const miralux::PageImage& image);

// The TTI file of page `page` (0x100..0x8FF) of `station`.
std::string TtiFile(const std::string& station, uint16_t page,
                    const std::vector<miralux::PageImage>& subpages);

}  // namespace archive
