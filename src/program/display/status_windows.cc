#include "program/display/status_windows.h"

#include <algorithm>

#include "program/program.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

constexpr int kSubpagesPerGridRow = 12;
constexpr int kFortyColumnMode = 1;

// MenuTexts entries.
constexpr int kSubpageWindowTitle = 311;
constexpr int kOnDisplayLabel = 312;
constexpr int kPageLabel = 313;
constexpr int kStatusWindowTitle = 314;
constexpr int kUnchangedMark = 315;
constexpr int kSubpagesLabel = 308;
constexpr int kArrivingText = 233;
// MessageTexts entry of PageStatus 0; the states 0..5 follow it.
constexpr int kFirstStateText = 15;

// Status 0 says the page is on show; while the page asked for is still on
// its way (waited for, or collected by the page memory serving the user) it
// is not yet.
bool PageOnItsWay(const Program& p) {
  const AcquisitionState& a = p.acquisition;
  const PageNumber& page = p.driver.CurrentPage;
  if (p.driver.PageStatus != 0 || page < "100") return false;
  if (a.PendingPage == page) return true;
  if (a.ServingMemory >= kAcquisitionMemories) return false;
  const PageMemoryRecord& r = a.records[a.ServingMemory];
  return !r.idle && r.requestedPage == page;
}

std::string StateText(const Program& p) {
  if (PageOnItsWay(p)) return p.ui.MenuTexts[kArrivingText];
  const size_t entry = kFirstStateText + p.driver.PageStatus;
  return entry < p.ui.MessageTexts.size() ? p.ui.MessageTexts[entry] : std::string();
}

void GridWrite(Program& p, WindowHandle w, int i, const std::string& text) {
  WriteInWindow(p, w, ((i - 1) % kSubpagesPerGridRow) * 3 + 1, (i - 1) / kSubpagesPerGridRow + 1,
                text);
}

}  // namespace

std::string RightAligned(unsigned value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

void UpdateSubpageWindow(Program& p, uint8_t m, uint16_t count, uint16_t current) {
  DriverState& d = p.driver;
  if (!d.MainMenuShown || p.display.PageCovered || GetVideoMode(p) == kFortyColumnMode) return;
  if (d.StatusWindow != 0) CloseWindow(p, d.StatusWindow);
  const int capacity = std::min<int>(p.acquisition.SubpageCapacity, kMaxSubpageCapacity);
  if (d.SubpageWindow == 0) {
    const int r = (capacity - 1) / kSubpagesPerGridRow;
    d.SubpageWindow = OpenWindow(p, 44, static_cast<uint16_t>(22 - r), 37,
                                 static_cast<uint16_t>(r + 3), 14, 1, 2, 2);
    WriteFrameText(p, d.SubpageWindow, 1, p.ui.MenuTexts[kSubpageWindowTitle]);
  }
  const WindowHandle w = d.SubpageWindow;
  // More subpages than the grid has cells cannot be collected; never write
  // past the grid or read past the received flags.
  const int shown = std::min<int>(count, capacity);
  const PageMemoryRecord* record = m < kAcquisitionMemories ? &p.acquisition.records[m] : nullptr;
  for (int i = 1; i <= shown; ++i) {
    const bool received = record != nullptr && record->received[i] != 0;
    GridWrite(p, w, i, received ? RightAligned(i, 2) : "--");
  }
  // Blank what an earlier, longer page left in the grid.
  for (int i = shown + 1; i <= capacity; ++i) GridWrite(p, w, i, "  ");
  WriteFrameText(p, w, 3, p.ui.MenuTexts[kOnDisplayLabel] + " : " + RightAligned(current, 2));
}

void UpdateStatusWindow(Program& p) {
  DriverState& d = p.driver;
  if (!d.MainMenuShown) return;
  const auto& menu = p.ui.MenuTexts;
  if (GetVideoMode(p) == kFortyColumnMode) {
    if (d.PageStatus != 0 && d.PageStatus != 5) {
      WriteCenteredInWindow(p, d.InfoWindow, 21, menu[kPageLabel] + " : " + d.CurrentPage);
      WriteCenteredInWindow(p, d.InfoWindow, 22, StateText(p));
    }
    return;
  }
  if (d.SubpageWindow != 0) CloseWindow(p, d.SubpageWindow);
  if (d.StatusWindow == 0) {
    d.StatusWindow = OpenWindow(p, 44, 20, 35, 5, 15, 3, 2, 2);
  } else {
    ClearWindowInterior(p, d.StatusWindow);
  }
  const WindowHandle w = d.StatusWindow;
  WriteFrameText(p, w, 1, menu[kStatusWindowTitle]);
  WriteCenteredInWindow(p, w, 1, StateText(p));
  WriteCenteredInWindow(p, w, 2, menu[kPageLabel] + "   " + d.CurrentPage);
  // The count ends under the last character of the page number above it.
  const int field =
      static_cast<int>(menu[kPageLabel].size()) - static_cast<int>(menu[kSubpagesLabel].size()) + 6;
  // A longer label than the page's still keeps a blank before the count.
  std::string count = RightAligned(d.SubpageCount, field);
  if (count.front() != ' ') count.insert(0, 1, ' ');
  WriteCenteredInWindow(p, w, 3, menu[kSubpagesLabel] + count);
  if (d.CurrentPage >= "100") {
    // Only real page numbers have a table entry ("sho" sorts above "100").
    const uint16_t n = PageValue(d.CurrentPage);
    const bool unchanged = n >= kFirstPageValue && n <= kLastPageValue &&
                           p.acquisition.UnchangedTable[PageTableIndex(n)] != 0;
    if (unchanged) {
      WriteFrameText(p, w, 4, menu[kUnchangedMark]);
    } else {
      EraseFrameText(p, w, 4);
    }
  }
}

}  // namespace miralux
