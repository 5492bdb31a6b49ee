// Pages as T42 packets, as a broadcaster sends them: per subpage a header
// with page number, subcode and control bits, then display rows 1..23 with
// the bytes the decoder stored (parity bits as received; a page the decoder
// kept in 7-bit mode gets them back).
#pragma once

#include <cstdint>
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

}  // namespace archive
