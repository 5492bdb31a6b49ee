/*
 * Puts the user interface state back to its start values, then reads the window texts, which have
 * to come after the reset.
 */
#include "program/ui/toolkit.h"

#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"

namespace miralux {

void ResetToolkit(Program& p) {
  for (WindowSlot& slot : p.ui.windows) slot = WindowSlot{};
  for (MenuRecord& menu : p.ui.menus) menu = MenuRecord{};
  // Mode 7 is the monochrome text mode, whose screen memory starts at segment B000; the colour
  // text modes use B800.
  p.ui.ScreenSegment = GetVideoMode(p) == 7 ? 0xB000 : 0xB800;
  p.ui.ScreenColumns = 80;
  p.ui.ScreenRows = 25;
  p.settings.ReleaseTimeSlice = false;
  p.ui.HelpDepth = 0;
  p.ui.GlobalKeys = nullptr;
  p.ui.GlobalKeyCount = 0;
  p.ui.LastGlobalKey = 0;
}

void ToolkitInit(Program& p) {
  ResetToolkit(p);
  LoadWindowTexts(p, "Maintext.win");
}

}  // namespace miralux
