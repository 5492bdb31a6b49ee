// State of the page display, one member of Program: the flags that defer
// drawing while a window covers the page and that hide concealed text.
#pragma once

#include <cstdint>

#include "program/driver/page_number.h"

namespace miralux {

struct DisplayState {
  // A window lies over the page area: ShowPage remembers instead of drawing.
  bool PageCovered = false;
  // ShowPage was deferred; PendingPageNumber/PendingIndex say what it wanted.
  bool RenderPending = false;
  PageNumber PendingPageNumber;
  uint16_t PendingIndex = 0;
  // Concealed text stays hidden until the user reveals it.
  bool ConcealActive = true;
  // The character set group the page's option bits choose from. A service
  // names it in packets X/28 or M/29, which the decoder does not keep, so it
  // stays Western Europe (0) unless set otherwise.
  uint8_t NationalGroup = 0;
  // The national sub-set whose glyph bank the loaded font holds, -1 none.
  int NationalBank = -1;
};

}  // namespace miralux
