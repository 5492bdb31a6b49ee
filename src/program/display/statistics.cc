/*
 * Shows a window of collection figures and keeps it current until a key comes. ShowStatistics
 * writes the labels once, then alternates between WriteFigures, which counts afresh over the page
 * tables, and a wait that runs the idle hook and polls the keyboard. The wait ends on a key or
 * when the refresh is due, and the key is thrown away before the window closes.
 */
#include "program/display/statistics.h"

#include <string>

#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

// MenuTexts entries.
constexpr int kTitle = 250;
constexpr int kFirstLabel = 251;  // rows 1..8: 251..258
constexpr int kQueueLabel = 259;
constexpr int kCapacityLabel = 260;

constexpr int kValueColumn = 31;
// The wait ends only when more than this has passed: started at second 100, the figures are
// written again at 103.
constexpr uint32_t kRefreshSeconds = 2;

struct Counts {
  unsigned wanted = 0, taken = 0, unchanged = 0;
};

void WriteFigures(Program& p, WindowHandle w) {
  const AcquisitionState& a = p.acquisition;
  Counts single, multi;
  for (int i = 0; i < kPageTableSize; ++i) {
    if (!a.StationPageList[i]) continue;
    Counts* c = nullptr;
    const ScanListEntry* entry = nullptr;
    // Single is asked first, so a page wanted in both lists counts once, under single.
    if (a.SingleList[i].wanted) {
      c = &single;
      entry = &a.SingleList[i];
    } else if (a.MultiList[i].wanted) {
      c = &multi;
      entry = &a.MultiList[i];
    } else {
      continue;
    }
    ++c->wanted;
    if (entry->taken) ++c->taken;
    if (a.UnchangedTable[i]) ++c->unchanged;
  }
  const bool compare = p.settings.CompareWithSaved;
  auto value = [&](int row, const std::string& text) {
    WriteInWindow(p, w, kValueColumn, row, text);
  };
  // Pads to columns 31..33; a number above 999 is not cut and takes a fourth column.
  auto figure = [](unsigned n) { return RightAligned(n, 3); };
  value(1, figure(single.wanted));
  value(2, figure(single.taken));
  value(3, compare ? figure(single.unchanged) : "---");
  value(4, figure(a.RoundCount[kSingleList]));
  value(5, figure(multi.wanted));
  value(6, figure(multi.taken));
  value(7, compare ? figure(multi.unchanged) : "---");
  value(8, figure(a.RoundCount[kMultiList]));
  if (p.settings.QueueMode) value(9, figure(static_cast<unsigned>(a.QueuedPages.size())));
}

}  // namespace

void ShowStatistics(Program& p, uint16_t x, uint16_t y) {
  const auto& menu = p.ui.MenuTexts;
  WindowHandle w = OpenWindow(p, x, y, 36, 12, 15, 5, 2, 2);
  WriteFrameText(p, w, 1, menu[kTitle]);
  // Any key closes the window; the footer says so.
  WriteFrameText(p, w, 4, " " + MessageText(p, 1) + " ");
  for (int row = 1; row <= 8; ++row) WriteInWindow(p, w, 2, row, menu[kFirstLabel + row - 1]);
  if (p.settings.QueueMode) WriteInWindow(p, w, 2, 9, menu[kQueueLabel]);
  WriteInWindow(p, w, 2, 10, menu[kCapacityLabel] + RightAligned(p.acquisition.SubpageCapacity, 4));

  bool key = false;
  while (!key) {
    WriteFigures(p, w);
    const uint32_t t0 = ClockSeconds(p);
    for (;;) {
      // Runs on each turn so that other work goes on while the window is up.
      if (p.ui.IdleHook) p.ui.IdleHook();
      if (KeyAvailable(p)) {
        // Ends the outer loop as well; the break leaves only the inner one.
        key = true;
        break;
      }
      const uint32_t now = ClockSeconds(p);
      // Past midnight the clock starts again at 0: refresh at once.
      if (now > t0 + kRefreshSeconds || now < t0) break;
    }
  }
  FlushKeys(p);
  CloseWindow(p, w);
}

}  // namespace miralux
