#include "program/acquisition/request_queue.h"

#include <algorithm>
#include <string>

#include "program/display/status_windows.h"
#include "program/program.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

// The product name in code page 437 box-drawing characters, five lines.
const char* const kBanner[5] = {
    "\xC9\xCB\xBB \xCB \xCB\xCD\xBB \xC9\xCD\xBB \xCB   \xCB \xCB \xCB \xCB",
    "\xBA\xBA\xBA \xBA \xCC\xCB\xBC \xCC\xCD\xB9 \xBA   \xBA \xBA \xC8\xCB\xBC",
    "\xBA\xBA\xBA \xBA \xBA\xC8\xBB \xBA \xBA \xBA   \xBA \xBA \xC9\xCA\xBB",
    "\xBA \xBA \xBA \xBA \xBA \xBA \xBA \xBA   \xBA \xBA \xBA \xBA",
    "\xCA \xCA \xCA \xCA \xCA \xCA \xCA \xC8\xCD\xCD \xC8\xCD\xBC \xCA \xCA",
};
constexpr int kShownEntries = 112;
constexpr uint16_t kProductText = 266;
constexpr uint16_t kQueueNoteText = 264;
constexpr uint16_t kVersionText = 267;
constexpr uint16_t kQueueTitleText = 326;

}  // namespace

void QueueAppend(Program& p, const PageNumber& page) {
  QueueRemove(p, page);
  p.acquisition.QueuedPages.push_back(page);
}

void QueueRemove(Program& p, const PageNumber& page) {
  std::vector<PageNumber>& queue = p.acquisition.QueuedPages;
  auto it = std::find(queue.begin(), queue.end(), page);
  if (it != queue.end()) queue.erase(it);
}

void ShowQueueScreen(Program& p) {
  p.acquisition.QueueScreenShown = true;
  const bool forty_columns = p.machine.VideoMode() == 1;
  if (p.driver.SubpageWindow == 0 && !forty_columns) UpdateStatusWindow(p);
  if (p.display.PageCovered) return;
  const WindowHandle w = p.driver.InfoWindow;
  ClearWindow(p, w);
  WriteFrameText(p, w, 1, kBanner[0]);
  for (int line = 1; line <= 4; ++line) WriteCenteredInWindow(p, w, line, kBanner[line]);
  WriteCenteredInWindow(p, w, 5, MenuText(p, kProductText));
  WriteCenteredInWindow(p, w, 6, MenuText(p, kQueueNoteText));
  WriteCenteredInWindow(p, w, 7, MenuText(p, kVersionText) + " " + MIRALUX_VERSION + " (Esc)");
  WriteInWindow(p, w, 1, 8, MenuText(p, kQueueTitleText));
  const std::vector<PageNumber>& queue = p.acquisition.QueuedPages;
  const int shown = std::min<int>(static_cast<int>(queue.size()), kShownEntries);
  for (int k = 1; k <= shown; ++k) {
    WriteInWindow(p, w, ((k - 1) * 5) % 40, ((k - 1) * 5) / 40 + 9, queue[k - 1] + ",");
  }
}

}  // namespace miralux
