// The queue of requested pages that the poll works off in the background
// while QueueMode is on, and the screen that lists it.
#pragma once

#include <cstddef>

#include "program/driver/page_number.h"

namespace miralux {

struct Program;

constexpr size_t kQueueCapacity = 255;

// Puts `page` at the end (moving it there if it was queued already). The
// caller keeps the queue below kQueueCapacity.
void QueueAppend(Program& p, const PageNumber& page);
// Removes the first occurrence of `page`; nothing happens when it is absent.
void QueueRemove(Program& p, const PageNumber& page);
// The queued pages in the information window under the program's banner.
void ShowQueueScreen(Program& p);

}  // namespace miralux
