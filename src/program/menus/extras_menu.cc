// The special menu: the less frequent commands.
#include "program/menus/extras_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_init.h"
#include "program/acquisition/header_scan.h"
#include "program/acquisition/page_store.h"
#include "program/files/printing.h"
#include "program/hardware/register_dialog.h"
#include "program/menus/broadcast_clock.h"
#include "program/menus/menus.h"
#include "program/menus/page_overview.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

// Must agree with the cases of RunLine, which gets the selected line counted from 1.
constexpr uint16_t kLines = 13;
constexpr int kShortestScan = 20;
constexpr int kLongestScan = 300;

const KeySet kChooseKeys{kKeyEnter, kKeyEsc};

// The yes/no questions of the menu share place and colours.
bool Ask(Program& p, bool defaultAnswer, const std::string& title) {
  return AskYesNo(p, 47, 18, 14, 3, 0, 7, 2, 2, defaultAnswer, title);
}

// Asks for a scan time, starting from 40 seconds, and scans only when the entry ends with Enter.
// Both limits are allowed: 20 and 300 start a scan, 19 and 301 show an error. The range test also
// keeps the narrowing to 16 bits from changing the value. The window stays open until the scan
// returns.
void HeaderScanCommand(Program& p) {
  WindowHandle w = OpenWindow(p, 49, 18, 28, 3, 14, 3, 2, 2);
  WriteFrameText(p, w, 1, " " + MenuText(p, 323) + " ");
  WriteFrameText(p, w, 4, "20 .. 300 s");
  int32_t seconds = 40;
  KeyCode key = 0;
  EditNumber(p, w, 1, 3, 15, false, seconds, key);
  if (key == kKeyEnter) {
    if (seconds >= kShortestScan && seconds <= kLongestScan)
      HeaderScan(p, static_cast<uint16_t>(seconds));
    else
      ShowError(p, 47, 12, 4);
  }
  CloseWindow(p, w);
}

// Offers the present state as the default answer. A yes without an alarm time leaves AlarmEnabled
// as it was and only shows a message.
void AlarmCommand(Program& p) {
  Settings& s = p.settings;
  if (Ask(p, s.AlarmEnabled, MenuText(p, 322))) {
    // Without an alarm time the alarm could never go off.
    if (s.SignalAlarmSeconds > 0)
      s.AlarmEnabled = true;
    else
      ShowMessage(p, 46, 18, 13);
  } else {
    s.AlarmEnabled = false;
  }
}

// Does not return until SetClockFromBroadcast gives up or succeeds. Its false covers several
// causes, so one message has to serve for a key press, an unreadable clock and a wrong step alike.
void ClockCommand(Program& p) {
  if (SetClockFromBroadcast(p))
    ShowMessage(p, 46, 18, 14);
  else
    MessageBox(p, 46, 18, 15, 1, 2, 11, MenuText(p, 271), MenuText(p, 272));
}

// Pads with a space, not a zero, to keep the column straight: 7 gives " 7" and 12 gives "12".
std::string TwoDigits(int n) { return (n < 10 ? " " : "") + std::to_string(n); }

// Switches scanning on or off per page memory until Esc. The lines are written anew on each pass,
// so a change shows at once. The menu belongs to SpecialMenu and is only hidden at the end, ready
// for the next call.
void PageMemoriesCommand(Program& p, MenuHandle menu) {
  ShowMenu(p, 47, 17, 0, 1, 0, 3, 14, 5, menu, 2, 9);
  uint16_t line = 1;
  KeyCode key = 0;
  do {
    for (int m = 0; m < kAcquisitionMemories; ++m) {
      const bool scanning = p.acquisition.records[m].scanEnabled;
      SetMenuLine(p, menu, static_cast<uint16_t>(m + 1),
                  " , " + MenuText(p, 152) + TwoDigits(m) + " " +
                      (scanning ? MenuText(p, 153) : MenuText(p, 154)));
    }
    MenuSelect(p, menu, kChooseKeys, line, key);
    if (key == kKeyEnter) {
      const int m = line - 1;
      PageMemoryRecord& r = p.acquisition.records[m];
      SetScanEnabled(p, m, !r.scanEnabled);
      // A request for the page it held last would otherwise still be
      // handed to it (requests go to the page memory that holds the page).
      if (!r.scanEnabled) r.requestedPage.clear();
      // The status row shows which page memories scan; keep it true.
      ShowMemoryPages(p);
    }
  } while (key != kKeyEsc);
  HideMenu(p, menu);
}

void ReinitCommand(Program& p) {
  if (AcquisitionInit(p, false))
    ShowMessage(p, 45, 18, 7);
  else
    ShowError(p, 47, 18, 3);
}

// The page stays marked as covered for the whole life of the box: the flag is set before the
// window opens and cleared only after it has closed. The key that ends the wait is dropped.
void AboutCommand(Program& p) {
  p.display.PageCovered = true;
  WindowHandle w = AboutBox(p);
  GetKey(p);
  CloseWindow(p, w);
  p.display.PageCovered = false;
}

void HelpCommand(Program& p) {
  p.display.PageCovered = true;
  ShowHelp(p, 5, 4, 18);
  p.display.PageCovered = false;
}

void RunLine(Program& p, uint16_t line, MenuHandle memoryMenu) {
  switch (line) {
    case 1:
      // Only raises a flag; the menu carries on without waiting for a result.
      p.acquisition.BttDue = true;
      break;
    case 2:
      HeaderScanCommand(p);
      break;
    case 3:
      // The default answer is no, and the page tables are reset only on a yes.
      if (Ask(p, false, MenuText(p, 321))) InitPageTables(p);
      break;
    case 4:
      PageOverview(p);
      break;
    case 5:
      OutputPageFiles(p, p.acquisition.CurrentStation);
      break;
    case 6:
      AlarmCommand(p);
      break;
    case 7:
      StationMenu(p);
      break;
    case 8:
      ClockCommand(p);
      break;
    case 9:
      PageMemoriesCommand(p, memoryMenu);
      break;
    case 10:
      RegisterDialog(p, 44, 5);
      break;
    case 11:
      ReinitCommand(p);
      break;
    case 12:
      AboutCommand(p);
      break;
    case 13:
      HelpCommand(p);
      break;
    default:
      break;
  }
}

}  // namespace

// Runs commands until Esc, the only way out of the loop, so the clean-up after it frees both menus
// and takes back the help file pushed at the start.
void SpecialMenu(Program& p) {
  PushHelp(p, "Sonder.Hel");
  MenuHandle menu = DefineMenuFromTable(p, 34, kLines, 20);
  // The 4 is the number of lines. PageMemoriesCommand fills one line for each page memory, so it
  // has to match kAcquisitionMemories.
  MenuHandle memoryMenu = DefineMenu(p, 26, 4, 1, 4, MenuText(p, 150), MenuText(p, 151));
  ShowMenu(p, 44, 2, 0, 1, 15, 1, 0, 7, menu, 2, 12);
  // Kept outside the loop so that the menu comes back on the line last chosen.
  uint16_t line = 1;
  KeyCode key = 0;
  for (;;) {
    MenuSelect(p, menu, kChooseKeys, line, key);
    if (key == kKeyEsc) break;
    if (key == kKeyEnter) RunLine(p, line, memoryMenu);
  }
  FreeMenu(p, menu);
  FreeMenu(p, memoryMenu);
  PopHelp(p);
}

// Uses a menu as a list for reading: Esc is the only key that ends the selection, and the selected
// line is ignored.
void PageOverview(Program& p) {
  const std::vector<std::string> lines = PageOverviewLines(p);
  const auto count = static_cast<uint16_t>(lines.size());
  MenuHandle menu = DefineMenu(p, 31, count, 1, 4, MenuText(p, 204), MenuText(p, 151));
  for (uint16_t i = 0; i < count; ++i) SetMenuLine(p, menu, i + 1, lines[i]);
  // The height counts the frame: every line shows while the window fits
  // above the bottom of the screen.
  const uint16_t height = std::clamp<uint16_t>(static_cast<uint16_t>(count + 2), 4, 23);
  // The window starts on row 3, so the greatest height of 23 ends on row 25. Four lines give a
  // height of 6; 24 lines would need 26 and are cut to 23, leaving the rest to scrolling.
  ShowMenu(p, 46, 3, height, 1, 15, 3, 15, 0, menu, 2, 2);
  uint16_t line = 1;
  KeyCode key = 0;
  MenuSelect(p, menu, KeySet{kKeyEsc}, line, key);
  FreeMenu(p, menu);
}

WindowHandle AboutBox(Program& p) {
  WindowHandle w = OpenWindow(p, 20, 8, 40, 14, 15, 4, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 265));
  WriteCenteredInWindow(p, w, 2, MenuText(p, 266));
  WriteCenteredInWindow(p, w, 5, MenuText(p, 232));
  WriteCenteredInWindow(p, w, 8, MenuText(p, 267) + " " + MIRALUX_VERSION);
  WriteCenteredInWindow(p, w, 9, MenuText(p, 268) + " 2026");
  // Measured with the window already open, so what the box itself takes is not counted as free. A
  // KB is 1000 bytes here and the division rounds down: 123999 bytes show as 123 KB.
  const uint32_t kilobytes = p.machine.heap().FreeBytes() / 1000;
  WriteCenteredInWindow(p, w, 11, MenuText(p, 269) + " " + std::to_string(kilobytes) + " KB");
  return w;
}

}  // namespace miralux
