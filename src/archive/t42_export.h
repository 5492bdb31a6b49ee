// Pages as T42 packets, as a broadcaster sends them: per subpage a header
// with page number, subcode and control bits, then display rows 1..23 with
// the bytes the decoder stored (parity bits as received; a page the decoder
// kept in 7-bit mode gets them back).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"

namespace archive {

// Appends the packets of every subpage of `page` (0x100..0x8FF) to `stream`.
void AppendPagePackets(uint16_t page, const std::vector<miralux::PageImage>& subpages,
                       std::string& stream);

// Appends a time-filling header (page xFF of the magazine) with the header
// text of `last`, which ends the last page sent in that magazine.
void AppendPageEnd(uint16_t page, const miralux::PageImage& last, std::string& stream);

// The pages with TOP tables added when they have none, as a TOP service
// sends them: a BTT on 1F0 naming every decimal page single or multi-page,
// and an MPT on 1F1 with the number of subpages of each carousel, headed as
// the station's first page is.
std::map<uint16_t, std::vector<miralux::PageImage>> WithTopTables(
    const std::map<uint16_t, std::vector<miralux::PageImage>>& pages);

// The stream of a station's pages as a broadcaster sends them: the
// magazines in turn, a page of each (every subpage of a page one after the
// other), and at the end a time-filling header for each magazine, so that
// its last page is complete also where the stream does not start again.
std::string StationStream(const std::map<uint16_t, std::vector<miralux::PageImage>>& pages);

}  // namespace archive
