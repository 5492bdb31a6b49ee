#include "program/acquisition/acquisition_poll.h"

#include <algorithm>
#include <cstdint>

#include "program/acquisition/fast_collection.h"
#include "program/acquisition/header_scan.h"
#include "program/acquisition/page_store.h"
#include "program/acquisition/request_queue.h"
#include "program/acquisition/station_watch.h"
#include "program/acquisition/top_tables.h"
#include "program/display/render_page.h"
#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusGreen = 2;
constexpr uint8_t kReadTimedOut = 3;
constexpr uint8_t kPageStatusQueued = 5;
constexpr uint16_t kScanQuestionText = 328;

bool InPageTables(uint16_t n) { return n >= kFirstPageValue && n <= kLastPageValue; }

bool IsTopPage(const PageNumber& page) {
  return page.size() >= 2 && page[0] == '1' && page[1] == 'F';
}

bool SubpageWindowOpen(const Program& p) { return p.driver.SubpageWindow != 0; }

// Step A: the user's page may already be requested in a page memory.
void TakeOverPendingPage(Program& p) {
  AcquisitionState& a = p.acquisition;
  if (a.PendingPage < "100") return;
  for (int i = 0; i < kAcquisitionMemories; ++i) {
    if (a.records[i].requestedPage != a.PendingPage) continue;
    uint16_t t = ExpectedSubpages(p, a.PendingPage);
    if (a.records[i].idle) StartRequest(p, i, a.PendingPage, t);
    p.driver.CurrentPage = a.PendingPage;
    a.PendingPage = "---";
    a.ServingMemory = static_cast<uint8_t>(i);
    p.driver.PageStatus = p.hardware.PageMemoryReadStatus[i];
    UpdateSubpageWindow(p, i, t, 0);
    break;
  }
  // Page memory 0 gives up a background multi-page fetch that still misses
  // more than one subpage, so the user's page gets a page memory soon.
  PageMemoryRecord& r0 = a.records[0];
  if (a.ServingMemory != 0 && r0.expectedCount > 1) {
    int received = 0;
    for (int s = 1; s <= r0.expectedCount; ++s) received += r0.received[s] ? 1 : 0;
    if (r0.expectedCount - received > 1) ResetRecord(p, 0);
  }
}

// Step D: no arrival in busy page memory c.
void CheckTimeOut(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  uint32_t now = ClockSeconds(p);
  int32_t d = static_cast<int32_t>(now - r.startTime);
  if (d > static_cast<int32_t>(r.timeLimit)) {
    p.hardware.PageMemoryReadStatus[c] = kReadTimedOut;
    uint16_t n = PageValue(r.requestedPage);
    if (InPageTables(n)) {
      uint8_t& kind = a.PageTypeTable[PageTableIndex(n)];
      ListEntry(p, IsSinglePageKind(kind) ? kSingleList : kMultiList, n).wanted = 0;
      kind = kKindNotTransmitted;
    }
    ShowSignalState(p);
  } else if (d < 0) {
    r.startTime = now;  // midnight passed: start the interval again
  }
  uint8_t status = p.hardware.PageMemoryReadStatus[c];
  if (status == 0) return;
  if (a.ServingMemory == c) {
    p.driver.PageStatus = status;
    a.ServingMemory = 0xFF;
    a.PendingPage.clear();
    p.driver.SubpageCount = 0;
  }
  if (p.driver.CurrentPage == r.requestedPage && !SubpageWindowOpen(p)) {
    p.driver.PageStatus = status;
    UpdateStatusWindow(p);
  }
  ResetRecord(p, c);
  PageNumber page = r.requestedPage;
  ScheduleMemory(p, c);
  if (page >= "1F0" && page <= "1FF" && !a.ScanQuestionOpen && !a.StationQuestionOpen) {
    // A TOP table did not come: offer the header scan instead, once.
    a.ScanQuestionOpen = true;
    a.BttAutoRefresh = false;
    if (AskYesNo(p, 43, 11, 15, 4, 0, 7, 2, 2, false, MenuText(p, kScanQuestionText))) {
      HeaderScan(p, 50);
    }
    a.ScanQuestionOpen = false;
  }
}

// Step C.9: subpage bookkeeping; returns the store slot of the page.
int RecordSubpage(Program& p, int c, uint16_t n) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  uint16_t s = SubpageNumber(p, a.WorkImages[0]);
  bool tabled = InPageTables(n);
  uint8_t kind = tabled ? a.PageTypeTable[PageTableIndex(n)] : kKindNotTransmitted;
  if (s == 0) {
    r.expectedCount = 1;
    r.received[1] = 1;
    if (tabled && (kind == kKindNotTransmitted || IsMultiPageKind(kind))) {
      a.PageTypeTable[PageTableIndex(n)] = kKindSinglePage;
      ListEntry(p, kSingleList, n).wanted = 1;
      ListEntry(p, kMultiList, n).wanted = 0;
    }
    return 0;
  }
  uint8_t tabled_count = tabled ? a.SubpageCountTable[PageTableIndex(n)] : 0xFF;
  if (tabled_count >= 1 && tabled_count <= 9) {
    r.expectedCount = tabled_count;
  } else if (r.expectedCount == a.SubpageCapacity && s < r.lastSubpage) {
    r.expectedCount = r.lastSubpage;  // the subpage numbers started again
  }
  if (s > r.expectedCount || r.expectedCount == 1) r.expectedCount = a.SubpageCapacity;
  r.lastSubpage = s;
  r.received[s] = 1;
  r.startTime = ClockSeconds(p);
  r.timeLimit = p.settings.SubpageTimeLimit;
  if (tabled && (kind == kKindNotTransmitted || IsSinglePageKind(kind))) {
    a.PageTypeTable[PageTableIndex(n)] = kKindMultiPage;
    ListEntry(p, kMultiList, n).wanted = 1;
    ListEntry(p, kSingleList, n).wanted = 0;
    a.SubpageCountTable[PageTableIndex(n)] = static_cast<uint8_t>(r.expectedCount & 0xFF);
  }
  return s - 1;
}

// Step C.11: all subpages are there.
void CompletePage(Program& p, int c, uint16_t n) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  if (a.ServingMemory == c) {
    p.driver.SubpageCount = r.expectedCount;
    a.ServingMemory = 0xFF;
    a.PendingPage.clear();
  }
  if (InPageTables(n)) ListEntry(p, r.expectedCount == 1 ? kSingleList : kMultiList, n).taken = 1;
  const PageNumber page = r.requestedPage;
  const uint16_t k = r.expectedCount;
  const PageNumber current = p.driver.CurrentPage;
  ResetRecord(p, c);
  ScheduleMemory(p, c);
  if (p.settings.CompareWithSaved) CompareWithSavedPage(p, c, page);
  PageFileSave(p, c, page, k);
  if (p.settings.QueueMode) QueueRemove(p, page);
  if (page == current) {
    std::copy_n(a.MemoryStore[c].begin(), k, a.SubpageStore.begin());
    p.driver.SubpageCount = k;
    if (SubpageWindowOpen(p) || p.driver.PageStatus == kPageStatusQueued) {
      p.driver.CurrentSubpage = 1;
    }
    p.driver.PageStatus = 0;
    ShowPage(p, p.driver.CurrentSubpage);
    UpdateStatusWindow(p);
  }
}

// Step C: a page has arrived in page memory c.
void ProcessArrival(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  pc::Machine& machine = p.machine;
  // Let the decoder finish the control row before the page is read.
  uint32_t tick = machine.BiosTickCount();
  while (machine.BiosTickCount() == tick) machine.ReleaseTimeSlice();
  ShowSignalState(p);
  if (p.driver.PageStatus == kPageStatusQueued && !SubpageWindowOpen(p) && p.driver.MainMenuShown &&
      a.QueueScreenShown) {
    ShowQueueScreen(p);
  }
  QueueRemove(p, a.records[c].requestedPage);
  DecoderReadPage(p, static_cast<uint8_t>(c));
  if (!CheckStation(p, c)) return;
  PageMemoryRecord& r = a.records[c];
  uint16_t n = PageValue(r.requestedPage);
  if (IsTopPage(r.requestedPage)) {
    if (r.requestedPage == p.driver.CurrentPage) {
      // The user looks at a TOP page itself: show it like any single page.
      ResetRecord(p, c);
      ScheduleMemory(p, c);
      a.ServingMemory = 0xFF;
      a.PendingPage.clear();
      a.SubpageStore[0] = a.WorkImages[0];
      p.driver.SubpageCount = 1;
      p.driver.CurrentSubpage = 1;
      p.driver.PageStatus = 0;
      ShowPage(p, 1);
      UpdateStatusWindow(p);
    } else {
      ProcessTopPage(p, c);
    }
    a.PollStart = static_cast<uint16_t>((c + 1) % kAcquisitionMemories);
    return;
  }
  int slot = RecordSubpage(p, c, n);
  a.MemoryStore[c][slot] = a.WorkImages[0];
  if (r.requestedPage == p.driver.CurrentPage) a.SubpageStore[slot] = a.WorkImages[0];
  bool complete = true;
  for (int s = 1; s <= r.expectedCount; ++s) complete = complete && r.received[s];
  if (complete) {
    CompletePage(p, c, n);
  } else if (r.requestedPage == p.driver.CurrentPage) {
    if (r.expectedCount > 1 && (SubpageWindowOpen(p) || p.driver.PageStatus == kPageStatusQueued)) {
      UpdateSubpageWindow(p, c, r.expectedCount, slot + 1);
      p.driver.CurrentSubpage = static_cast<uint16_t>(slot + 1);
      ShowPage(p, p.driver.CurrentSubpage);
      FillAttr(p, 1, 25, 18, 1, kStatusGreen);
    } else if (slot + 1 == p.driver.CurrentSubpage) {
      ShowPage(p, p.driver.CurrentSubpage);
    }
  }
  a.PollStart = static_cast<uint16_t>((c + 1) % kAcquisitionMemories);
}

bool Wanted(const AcquisitionState& a, const ScanList& list, int pos) {
  return list[pos].wanted && !list[pos].taken && a.StationPageList[pos];
}

// Step 6.1 of the scheduler: the next wanted page of `list` from the page
// memory's scan position on; the position follows the search.
bool SearchList(Program& p, int c, const ScanList& list, uint16_t start, int* found) {
  AcquisitionState& a = p.acquisition;
  int pos = a.ScanPosition[c];
  do {
    if (Wanted(a, list, pos)) {
      *found = pos;
      return true;
    }
    pos = (pos + 1) % kPageTableSize;
    a.ScanPosition[c] = static_cast<uint16_t>(pos);
  } while (pos != start);
  return false;
}

// A new search round over `list`.
void StartRound(Program& p, ScanListKind list) {
  AcquisitionState& a = p.acquisition;
  if (a.UseStationList && a.ListThenAll) {
    bool left = false;
    for (uint16_t n = kFirstPageValue; n < kLastPageValue && !left; ++n) {
      int i = PageTableIndex(n);
      left = a.StationPageList[i] && ((a.SingleList[i].wanted && !a.SingleList[i].taken) ||
                                      (a.MultiList[i].wanted && !a.MultiList[i].taken));
    }
    if (!left) FillStationPageList(p, 1);  // the station's list is done: take all pages
  }
  ClearTakenMarks(p, list);
  for (const PageMemoryRecord& r : a.records) {
    uint16_t n = PageValue(r.requestedPage);
    if (!r.idle && InPageTables(n)) {
      ScanListEntry& e = ListEntry(p, list, n);
      e.taken = e.wanted;  // pages being fetched now stay taken
    }
  }
  ++a.RoundCount[list];
}

void BackgroundScan(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  const uint16_t start = a.ScanPosition[c];
  ScanListKind list = c < 2 ? kSingleList : kMultiList;
  for (int tries = 0;;) {
    ScanList& entries = list == kSingleList ? a.SingleList : a.MultiList;
    int pos = 0;
    if (SearchList(p, c, entries, start, &pos)) {
      entries[pos].wanted = 1;
      entries[pos].taken = 1;
      PageNumber page = PageText(static_cast<uint16_t>(pos + kFirstPageValue));
      StartRequest(p, c, page, ExpectedSubpages(p, page));
      a.ScanPosition[c] = static_cast<uint16_t>((pos + p.settings.ScanStep) % kPageTableSize);
      return;
    }
    ++tries;
    if (tries == 1 || tries == 3) {
      StartRound(p, list);
    } else if (tries == 2) {
      --a.RoundCount[list];  // that round found nothing
      list = list == kSingleList ? kMultiList : kSingleList;
    } else {
      --a.RoundCount[list];
      return;
    }
  }
}

}  // namespace

void ScheduleMemory(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  if (!p.settings.QueueMode && a.PendingPage >= "100") {
    // A background multi-page fetch in page memory 0 or 1 gives way to the
    // user's page; page memories 2 and 3 and single pages are never
    // interrupted.
    bool may = r.idle || (c <= 1 && r.expectedCount > 1);
    if (may) {
      if (r.expectedCount > 1) ReleaseRequest(p, c);
      uint16_t t = ExpectedSubpages(p, a.PendingPage);
      StartRequest(p, c, a.PendingPage, t);
      p.driver.CurrentPage = a.PendingPage;
      a.PendingPage = "---";
      a.ServingMemory = static_cast<uint8_t>(c);
      UpdateSubpageWindow(p, c, t, 0);
    }
  }
  if (c == p.settings.BttPageMemory && r.scanEnabled && r.idle) {
    uint32_t now = ClockSeconds(p);
    int32_t since = static_cast<int32_t>(now - a.LastBttRequest);
    if (static_cast<uint32_t>(since < 0 ? -since : since) >= p.settings.BttRefreshSeconds) {
      a.BttDue = a.BttAutoRefresh;
    }
    if (a.BttDue) {
      StartRequest(p, c, a.BttPage, 1);
      a.LastBttRequest = now;
      a.BttDue = false;
    }
  }
  if (!r.idle) return;
  if (p.settings.QueueMode && !a.QueuedPages.empty()) {
    PageNumber page = a.QueuedPages.front();
    QueueRemove(p, page);
    StartRequest(p, c, page, ExpectedSubpages(p, page));
    return;
  }
  if (!r.scanEnabled) return;
  if (p.settings.FastCollection) {
    FastCollectionArm(p, c);
    return;
  }
  BackgroundScan(p, c);
}

void ProcessTopPage(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  const bool read_ok = p.hardware.PageMemoryReadStatus[c] == 0;
  bool after_btt = false;
  if (r.requestedPage == a.BttPage) {
    if (read_ok) DecodeBtt(p);
    ResetRecord(p, c);
    after_btt = true;
  } else if (r.requestedPage == a.MptPage) {
    if (read_ok) DecodeMpt(p);
    ResetRecord(p, c);
  } else {
    int k = 0;
    for (int i = 1; i <= kAitPageCount; ++i) {
      if (r.requestedPage == a.AitPages[i]) k = i;
    }
    // Any other 1Fx page stays requested until its time limit.
    if (k == 0) return;
    if (read_ok) DecodeAit(p, k);
    ResetRecord(p, c);
    a.AitPages[k] = "  ";  // sorts below "---": not requested again
  }
  if (after_btt && a.MptPage > "---") {
    StartRequest(p, c, a.MptPage, 1);
    return;
  }
  for (int k = 1; k <= kAitPageCount; ++k) {
    if (a.AitPages[k] > "---") {
      StartRequest(p, c, a.AitPages[k], 1);
      return;
    }
  }
  if (a.RunHeaderScan && !a.HeaderScanDone) {
    HeaderScan(p, a.HeaderScanSeconds);
    a.HeaderScanDone = true;
  }
}

void ShowSignalState(Program& p) {
  char s0 = '?', s1 = '?';
  uint8_t status = 0;
  if (DecoderReadStatus(p, status)) {
    s0 = (status & 0x01) ? '+' : '-';
    s1 = (status & 0x02) ? '+' : '-';
  }
  WriteText(p, 36, 25, 5, kStatusGreen, std::string("V") + s0 + " T" + s1);
}

void AcquisitionPoll(Program& p) {
  TakeOverPendingPage(p);
  if (FastCollectionPoll(p)) return;
  AcquisitionState& a = p.acquisition;
  for (int i = 0; i < kAcquisitionMemories; ++i) {
    int c = (i + a.PollStart) % kAcquisitionMemories;
    if (FastCollectionOwns(p, c)) continue;
    if (a.records[c].idle) {
      ScheduleMemory(p, c);
    } else if (!DecoderPageArrived(p, static_cast<uint8_t>(c))) {
      CheckTimeOut(p, c);
    } else {
      ProcessArrival(p, c);
      return;
    }
  }
  CheckClockAndAlarm(p);
}

void IdleHook(Program& p) { AcquisitionPoll(p); }

void InstallIdleHook(Program& p) {
  p.ui.IdleHook = [&p] { IdleHook(p); };
}

}  // namespace miralux
