// Page requests: a page number asked for by the user becomes a page on the
// screen, from its page file at once, or from the decoder while the poll
// runs, or, in queue mode, as an entry of the request queue.
#pragma once

#include <cstdint>

#include "program/driver/page_number.h"

namespace miralux {

struct Program;

// Count that tells SelectPage not to take the page from its page file.
inline constexpr uint16_t kFetchAgain = 9999;

// page: "100".."8FF", or "000" for the current page again. Shows a notice
// while the page is selected, then the page.
void GoToPage(Program& p, const PageNumber& page);
// Makes `page` the current page and fills the SubpageStore: from the page
// file, or by waiting for the decoder (Esc aborts), or queues it. On entry
// count = kFetchAgain skips the page file; on return count is the number of
// subpages in the SubpageStore (0 = none).
void SelectPage(Program& p, const PageNumber& page, uint16_t& count);

}  // namespace miralux
