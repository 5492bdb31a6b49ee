#include "program/acquisition/page_request.h"

#include <algorithm>

#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/acquisition/request_queue.h"
#include "program/display/render_page.h"
#include "program/display/status_windows.h"
#include "program/files/page_file.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusShown = 0;
constexpr uint8_t kStatusNotFound = 1;
constexpr uint8_t kStatusDecoderError = 2;
constexpr uint8_t kStatusAborted = 4;
constexpr uint8_t kStatusQueued = 5;

// Runs the poll until the pending page is complete, fails or the user
// presses Esc. Keys are read straight from the keyboard, not through the
// idle hook, which would run the poll a second time.
void WaitForPage(Program& p) {
  DriverState& d = p.driver;
  AcquisitionState& a = p.acquisition;
  // Without a decoder nothing can arrive: request nothing and say why.
  if (p.hardware.DecoderMissing) {
    d.PageStatus = kStatusDecoderError;
    d.SubpageCount = 0;
    return;
  }
  a.PendingPage = d.CurrentPage;
  // The status window names the page now on its way, not the one before.
  UpdateStatusWindow(p);
  do {
    AcquisitionPoll(p);
    if (a.ServingMemory < kAcquisitionMemories)
      d.PageStatus = p.hardware.PageMemoryReadStatus[a.ServingMemory];
    if (KeyAvailable(p)) {
      const uint16_t key = p.machine.ReadKeyWord();
      if ((key & 0xFF) == kKeyEsc) {
        d.PageStatus = kStatusAborted;
        if (a.ServingMemory < kAcquisitionMemories) p.display.PendingPageNumber = "   ";
        a.ServingMemory = 0xFF;
        a.PendingPage.clear();
        d.SubpageCount = 0;
      }
    }
  } while (!a.PendingPage.empty());
}

}  // namespace

void GoToPage(Program& p, const PageNumber& page) {
  DriverState& d = p.driver;
  // "000" without a current page (no decoder yet) requests nothing either:
  // there is no page number to hand to the poll.
  if ((page < "100" && page != "000") || (page == "000" && d.CurrentPage < "100")) {
    ClearWindow(p, d.InfoWindow);
    return;
  }
  WindowHandle notice = 0;
  if (!(GetVideoMode(p) == 1 && p.settings.QueueMode)) {
    notice = OpenWindow(p, 48, 9, 29, 5, 15, 3, 2, 2);
    if (page >= "100") d.CurrentPage = page;
    WriteCenteredInWindow(p, notice, 2, MenuText(p, 329) + " " + d.CurrentPage);
    WriteFrameText(p, notice, 4, MenuText(p, 201));
  }
  SelectPage(p, page, d.SubpageCount);
  if (notice != 0) CloseWindow(p, notice);
  if (d.SubpageCount == 0 || !p.settings.QueueMode) ShowPage(p, d.CurrentSubpage);
}

void SelectPage(Program& p, const PageNumber& page, uint16_t& count) {
  DriverState& d = p.driver;
  AcquisitionState& a = p.acquisition;
  DisplayState& disp = p.display;

  const bool same = page == "000";
  if (!same) {
    d.CurrentPage = page;
    d.CurrentSubpage = 1;
  }
  WriteText(p, 5, 1, 3, 14, d.CurrentPage);

  // A queued page that arrived while a window covered the page area is
  // drawn now.
  if (disp.RenderPending) {
    disp.RenderPending = false;
    if (d.PageStatus == kStatusQueued && d.CurrentPage == disp.PendingPageNumber) {
      ShowPage(p, disp.PendingIndex);
      UpdateStatusWindow(p);
      return;
    }
  }

  d.PageStatus = kStatusShown;
  if (d.SubpageWindow != 0) CloseWindow(p, d.SubpageWindow);

  const bool fresh = count == kFetchAgain;
  if (fresh)
    d.SubpageCount = 0;
  else
    PageFileLoad(p, d.CurrentPage, a.CurrentStation, a.SubpageStore, d.SubpageCount);

  if (d.SubpageCount == 0) {
    d.SubpageCount = ExpectedSubpages(p, d.CurrentPage);
    // The TOP pages exist once a BTT has come, whatever the BTT says.
    if (d.SubpageCount == 0 && d.CurrentPage.rfind("1F", 0) == 0 && a.BttReceived)
      d.SubpageCount = a.SubpageCapacity;
    if (d.SubpageCount == 0 && AskYesNo(p, 44, 15, 15, 4, 0, 7, 2, 2, false, MenuText(p, 327)))
      d.SubpageCount = a.SubpageCapacity;

    if (d.SubpageCount == 0) {
      d.PageStatus = kStatusNotFound;
    } else if (p.settings.QueueMode) {
      if (a.QueuedPages.size() < kQueueCapacity) {
        QueueAppend(p, d.CurrentPage);
        d.PageStatus = kStatusQueued;
      }
      if (!fresh && !same) ShowQueueScreen(p);
    } else {
      WaitForPage(p);
    }
  }

  count = d.SubpageCount;
  if (count == 0) std::fill(a.SubpageStore.begin(), a.SubpageStore.end(), PageImage{});
  if (d.PageStatus != kStatusQueued) ShowPage(p, d.CurrentSubpage);
  UpdateStatusWindow(p);
}

}  // namespace miralux
