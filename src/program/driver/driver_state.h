// State of the driver subsystem, one member of Program: the program state
// that almost every subsystem shares.
#pragma once

#include <cstdint>
#include <string>

#include "program/driver/page_number.h"

namespace miralux {

struct DriverState {
  // The page the user is looking at or has asked for.
  PageNumber CurrentPage = "---";
  // 1-based subpage of CurrentPage on show.
  uint16_t CurrentSubpage = 1;
  // Subpages of CurrentPage held in the SubpageStore; 0 = none. As an input to
  // the page selection 9999 means "not from the page file".
  uint16_t SubpageCount = 1;
  // 0 shown, 1 not found, 2 decoder error, 3 time-out, 4 nothing or aborted,
  // 5 queued.
  uint8_t PageStatus = 4;
  bool MainMenuShown = false;
  // 3 = 80-column layout, 1 = 40-column layout.
  uint16_t ScreenMode = 3;
  uint16_t StartupVideoMode = 3;
  // Window handles (0 = none).
  uint16_t MainWindow = 0;
  uint16_t InfoWindow = 0;
  uint16_t StatusWindow = 0;
  uint16_t SubpageWindow = 0;
  uint16_t MainMenu = 0;
  // Highlighted line of the main menu, kept between selections.
  uint16_t MainMenuLine = 1;
  // Last file name given to the text export (one blank = none yet).
  std::string ExportFileName = " ";
};

// Written into the extra row of the decoder's page memory 0 at start.
inline constexpr const char* Banner = "*qk*  MIRALUX-Decoder  *qk*";

}  // namespace miralux
