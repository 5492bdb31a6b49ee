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
#include "program/ui/texts.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusGreen = 2;
constexpr uint8_t kReadFailed = 2;
const PageNumber kIndexPage = "100";
constexpr uint8_t kReadTimedOut = 3;
constexpr uint8_t kPageStatusQueued = 5;
constexpr uint16_t kScanQuestionText = 328;
constexpr int kReadErrorText = 17;
// BIOS ticks (about 18 a second) within which two different subpages count
// as sent back to back.
constexpr uint32_t kBackToBackTicks = 9;
// Subpages asked for one by one wait at least this long, and at least two
// rounds of the carousel.
constexpr uint32_t kMissingSubpageSeconds = 5;

bool InPageTables(uint16_t n) { return n >= kFirstPageValue && n <= kLastPageValue; }

// A carousel number as broadcasters write it (0001..0079), or -1.
int CarouselNumber(uint16_t subcode) {
  if (subcode >> 7) return -1;
  const int units = subcode & 0xF, tens = (subcode >> 4) & 0x7;
  return units > 9 ? -1 : tens * 10 + units;
}

uint16_t CarouselSubcodeOf(int number) {
  return static_cast<uint16_t>((number % 10) | ((number / 10) << 4));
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
    if (r0.expectedCount - r0.slotsUsed > 1) ResetRecord(p, 0);
  }
}

void CompletePage(Program& p, int c, uint16_t n);
void SeekMissing(Program& p, int c);

// The subpage the helper page memory of c looks for did not come in time.
void SeekTimedOut(Program& p, int c) {
  PageMemoryRecord& r = p.acquisition.records[c];
  r.seeking = false;
  if (r.probing) {
    r.probing = false;  // nothing after the one subpage, it seems
    r.armedSubcode = -1;
    return;
  }
  // Not come: try the next one. The search beyond the highest one ends
  // here without giving anything up.
  if (!(r.searchOn && r.missingNext + 1 == r.missingCount)) r.gaveUp = true;
  if (++r.missingNext < r.missingCount) {
    SeekMissing(p, c);
    return;
  }
  r.armedSubcode = -1;
  CompletePage(p, c, PageValue(r.requestedPage));
}

// The request of page memory c ran past its time limit.
void TimeOut(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  if (r.slotsUsed > 0) {
    // The carousel did not come round in time: what has come is the page.
    r.gaveUp = true;
    CompletePage(p, c, PageValue(r.requestedPage));
    return;
  }
  p.hardware.PageMemoryReadStatus[c] = kReadTimedOut;
  uint16_t n = PageValue(r.requestedPage);
  if (InPageTables(n)) {
    uint8_t& kind = a.PageTypeTable[PageTableIndex(n)];
    ListEntry(p, IsSinglePageKind(kind) ? kSingleList : kMultiList, n).wanted = 0;
    kind = kKindNotTransmitted;
  }
  ShowSignalState(p);
}

// The request of page memory c ends without a page: it timed out or the
// read failed (PageMemoryReadStatus says which).
void EndFailedRequest(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  const uint8_t status = p.hardware.PageMemoryReadStatus[c];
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
  const bool top_table = IsTopTablePage(a, r.requestedPage);
  ResetRecord(p, c);
  ScheduleMemory(p, c);
  if (top_table && status == kReadTimedOut && !a.ScanQuestionOpen && !a.StationQuestionOpen) {
    // A TOP table did not come: offer the header scan instead, once.
    a.ScanQuestionOpen = true;
    a.BttAutoRefresh = false;
    if (AskYesNo(p, 43, 11, 15, 4, 0, 7, 2, 2, false, MenuText(p, kScanQuestionText))) {
      HeaderScan(p, 50);
    }
    a.ScanQuestionOpen = false;
  }
}

// Step D, the time limits of busy page memory c. They are looked at on
// every visit, arrival or not, so a page memory whose page keeps coming
// cannot outlive them either. False when the request has ended.
bool CheckTimeOut(Program& p, int c) {
  PageMemoryRecord& r = p.acquisition.records[c];
  uint32_t now = ClockSeconds(p);
  if (r.seeking) {
    const int32_t sought = static_cast<int32_t>(now - r.seekStart);
    if (sought < 0) {
      r.seekStart = now;  // midnight
    } else if (sought > static_cast<int32_t>(r.seekLimit)) {
      SeekTimedOut(p, c);
      if (r.idle) return false;
    }
  }
  int32_t d = static_cast<int32_t>(now - r.startTime);
  if (d > static_cast<int32_t>(r.timeLimit)) {
    TimeOut(p, c);
    if (r.idle) return false;  // completed with the subpages that came
  } else if (d < 0) {
    r.startTime = now;  // midnight passed: start the interval again
  }
  if (p.hardware.PageMemoryReadStatus[c] == 0) return true;
  EndFailedRequest(p, c);
  return false;
}

// Which subpages to ask for one by one after a carousel sent back to back
// has gone round: those the MPT counts, or the gaps in its numbering.
void FindMissingSubpages(Program& p, int c, uint16_t n) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  r.missingSought = true;
  std::array<bool, 80> have{};
  int highest = 0;
  for (int i = 0; i < r.slotsUsed; ++i) {
    const int number = CarouselNumber(r.slotSubcode[i]);
    if (number < 0) return;  // numbered otherwise: no guessing
    have[number] = true;
    highest = std::max(highest, number);
  }
  const uint8_t count = InPageTables(n) ? a.SubpageCountTable[PageTableIndex(n)] : 0xFF;
  const bool counted = count >= 2 && count <= 9 && highest <= count;
  const int last = counted ? count : highest;
  r.missingCount = 0;
  for (int number = 1; number <= last && r.missingCount < r.missing.size(); ++number) {
    if (!have[number]) r.missing[r.missingCount++] = CarouselSubcodeOf(number);
  }
  // Without a count a carousel sent back to back may go on beyond the
  // highest subpage seen: the next one is asked for too, and the one after
  // it as long as they come.
  r.searchOn = r.backToBack && !counted && highest + 1 < 80 && r.missingCount < r.missing.size();
  if (r.searchOn) r.missing[r.missingCount++] = CarouselSubcodeOf(highest + 1);
  r.missingNext = 0;
}

// Arms the helper page memory of c for the next subpage asked for by its
// subcode; the request lives as long as the search.
void SeekMissing(Program& p, int c) {
  PageMemoryRecord& r = p.acquisition.records[c];
  r.armedSubcode = r.missing[r.missingNext];
  r.probing = false;
  r.seeking = true;
  r.seekStart = ClockSeconds(p);
  r.startTime = r.seekStart;
  ArmHelper(p, c);
}

// A page whose subcode is the time of its last change: each new version
// takes the one slot of the version before and gives the request no more
// time (a new version every minute would keep it going for ever). A page
// already known to be one is complete with the version that comes. False
// when the page is no such page (as far as this request has seen).
bool RecordVersion(Program& p, int c, uint16_t n, uint16_t subcode, bool* complete) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  const bool known = InPageTables(n) && a.TimeCodedTable[PageTableIndex(n)] &&
                     ReadsAsTime(subcode) && !r.history.GoesRound();
  if (!known && !r.history.TimeCoded()) return false;
  const uint32_t now = ClockSeconds(p);
  if (r.slotsUsed == 0) {
    r.startTime = now;
    r.freshTime = now;
    r.timeLimit = p.settings.SubpageTimeLimit;
  }
  r.slotsUsed = 1;
  r.slotSubcode[0] = subcode;
  r.received[1] = 1;
  ++r.arrivals;
  if (r.lastSubcode != subcode) r.lastChange = r.arrivals;
  r.slotArrival[0] = r.arrivals;
  r.lastSubcode = subcode;
  r.lastTime = now;
  r.lastTick = p.machine.BiosTickCount();
  r.lastSubpage = SubpageNumber(p, a.WorkImages[0]);
  r.timeCoded = true;
  *complete = known;
  return true;
}

// Step C.9: subpage bookkeeping. Stores work image 0 in its slot and says
// in `complete` whether the page is now complete; returns the slot.
int RecordSubpage(Program& p, int c, uint16_t n, bool* complete) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  const PageImage& image = a.WorkImages[0];
  const uint16_t subcode = SubcodeOf(image);
  const uint16_t s = SubpageNumber(p, image);
  const bool tabled = InPageTables(n);
  const uint8_t kind = tabled ? a.PageTypeTable[PageTableIndex(n)] : kKindNotTransmitted;
  const uint32_t now = ClockSeconds(p);
  const uint32_t tick = p.machine.BiosTickCount();
  if (subcode == 0) {
    r.expectedCount = 1;
    r.slotsUsed = 1;
    r.slotSubcode[0] = 0;
    r.received[1] = 1;
    if (tabled && (kind == kKindNotTransmitted || IsMultiPageKind(kind))) {
      a.PageTypeTable[PageTableIndex(n)] = kKindSinglePage;
      ListEntry(p, kSingleList, n).wanted = 1;
      ListEntry(p, kMultiList, n).wanted = 0;
    }
    *complete = true;
    return 0;
  }
  r.history.See(subcode);
  if (r.history.GoesRound()) r.timeCoded = false;  // a carousel after all
  if (RecordVersion(p, c, n, subcode, complete)) return 0;

  // The slot: the one this subcode had, else the next free one.
  int slot = 0;
  while (slot < r.slotsUsed && r.slotSubcode[slot] != subcode) ++slot;
  const bool fresh = slot == r.slotsUsed;
  if (fresh && r.slotsUsed >= a.SubpageCapacity) {
    *complete = true;  // no room for more: the page is what has come
    return -1;
  }
  if (fresh) {
    r.slotSubcode[slot] = subcode;
    r.slotsUsed = static_cast<uint16_t>(slot + 1);
    r.received[slot + 1] = 1;
    // Only a subpage not seen before gives the request more time.
    r.startTime = now;
    r.freshTime = now;
    r.timeLimit = p.settings.SubpageTimeLimit;
  }
  if (r.firstSubcode < 0) {
    r.firstSubcode = subcode;
    r.firstTime = now;
  }
  const uint32_t gap = r.lastSubcode >= 0 ? now - r.lastTime : 0;
  r.lastTime = now;
  if (r.probing && subcode == r.armedSubcode) {
    // The subpage after the only one seen so far came when asked for: the
    // carousel is sent back to back, and "any" would only ever get the one.
    r.probing = false;
    r.seeking = false;
    r.backToBack = true;
    r.armedSubcode = -1;
  }
  // The carousel has gone round when a subpage comes again after another
  // one (a subpage that stays on the air for a while comes several times
  // in a row). Sent back to back, the subpage that came first may be one a
  // page memory never catches again: any one counts.
  ++r.arrivals;
  if (r.lastSubcode >= 0 && subcode != r.lastSubcode) r.lastChange = r.arrivals;
  const bool round = !fresh && r.slotArrival[slot] < r.lastChange;
  r.slotArrival[slot] = r.arrivals;
  if (r.lastSubcode >= 0 && r.lastSubcode != subcode && tick - r.lastTick <= kBackToBackTicks)
    r.backToBack = true;
  r.lastSubcode = subcode;
  r.lastTick = tick;

  const uint8_t tabled_count = tabled ? a.SubpageCountTable[PageTableIndex(n)] : 0xFF;
  if (tabled_count >= 1 && tabled_count <= 9) r.expectedCount = tabled_count;
  if (s > r.expectedCount) r.expectedCount = a.SubpageCapacity;
  r.lastSubpage = s;
  if (tabled && (kind == kKindNotTransmitted || IsSinglePageKind(kind))) {
    a.PageTypeTable[PageTableIndex(n)] = kKindMultiPage;
    ListEntry(p, kMultiList, n).wanted = 1;
    ListEntry(p, kSingleList, n).wanted = 0;
    a.SubpageCountTable[PageTableIndex(n)] = static_cast<uint8_t>(r.expectedCount & 0xFF);
  }

  // Complete: as many subpages as are counted; or the carousel has gone
  // round, and when it is sent back to back also every subpage asked for
  // one by one afterwards has come or been given up.
  if (r.expectedCount < a.SubpageCapacity && r.slotsUsed >= r.expectedCount) {
    *complete = true;
  } else if (r.missingCount > 0) {
    bool found = false;
    if (r.missingNext < r.missingCount && subcode == r.missing[r.missingNext]) {
      found = true;
      ++r.missingNext;
      const int number = CarouselNumber(subcode);
      if (r.missingNext == r.missingCount && r.searchOn && number >= 1 && number + 1 < 80 &&
          r.missingCount < r.missing.size() && r.slotsUsed < a.SubpageCapacity) {
        r.missing[r.missingCount++] = CarouselSubcodeOf(number + 1);
      }
    }
    *complete = r.missingNext >= r.missingCount;
    if (*complete) {
      r.seeking = false;
      r.armedSubcode = -1;
    } else if (found || !r.seeking) {
      SeekMissing(p, c);
    }
  } else if (round) {
    // A page memory that misses subpages now and then (another one was
    // being read) may see a carousel go round with gaps: those are asked
    // for by number, as for a carousel sent back to back.
    if (!r.missingSought) FindMissingSubpages(p, c, n);
    *complete = r.missingCount == 0;
    if (!*complete) {
      const uint32_t cycle = now - r.firstTime;
      r.seekLimit = std::max<uint32_t>(kMissingSubpageSeconds, 2 * cycle + 1);
      SeekMissing(p, c);
    }
  } else if (!fresh && r.slotsUsed == 1 && !r.probed && CarouselNumber(subcode) >= 1 &&
             CarouselNumber(subcode) + 1 < 80 && !(tabled_count >= 1 && tabled_count <= 1)) {
    // One subpage again and again: either the page has only this one, or
    // the others follow it back to back and are never caught. One look for
    // the next one tells.
    r.probed = true;
    r.probing = true;
    r.seeking = true;
    r.armedSubcode = CarouselSubcodeOf(CarouselNumber(subcode) + 1);
    r.seekStart = now;
    r.seekLimit = std::max<uint32_t>(kMissingSubpageSeconds, 3 * gap + 1);
    ArmHelper(p, c);
    *complete = false;
  } else {
    *complete = r.slotsUsed >= a.SubpageCapacity;
  }
  return slot;
}

// A carousel given up on in part: subpages of the saved page file that this
// request did not get join the ones it got. Giving up proves nothing about
// them; only a carousel seen to go round without them shows they are gone.
void KeepSavedSubpages(Program& p, int c, const PageNumber& page) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  if (r.slotsUsed == 0) return;
  uint16_t saved = 0;
  PageFileLoad(p, page, a.CurrentStation, a.CompareStore, saved);
  for (int i = 0; i < saved && r.slotsUsed < a.SubpageCapacity; ++i) {
    const uint16_t subcode = SubcodeOf(a.CompareStore[i]);
    if (subcode == 0) continue;  // the page has subpages now
    if (std::find(r.slotSubcode.begin(), r.slotSubcode.begin() + r.slotsUsed, subcode) !=
        r.slotSubcode.begin() + r.slotsUsed)
      continue;
    a.MemoryStore[c][r.slotsUsed] = a.CompareStore[i];
    r.slotSubcode[r.slotsUsed] = subcode;
    r.received[r.slotsUsed + 1] = 1;
    ++r.slotsUsed;
  }
}

// The store slots of page memory c in order of subcode, as the page file
// keeps them; the received flags follow.
void SortSlots(Program& p, int c) {
  PageMemoryRecord& r = p.acquisition.records[c];
  PageStore& store = p.acquisition.MemoryStore[c];
  for (int i = 0; i < r.slotsUsed; ++i) {
    int least = i;
    for (int j = i + 1; j < r.slotsUsed; ++j) {
      if (r.slotSubcode[j] < r.slotSubcode[least]) least = j;
    }
    if (least == i) continue;
    std::swap(store[i], store[least]);
    std::swap(r.slotSubcode[i], r.slotSubcode[least]);
  }
}

// Page n was seen to carry the time of its last change as subcode: from now
// on it is a page with one subpage.
void LearnTimeCoded(Program& p, uint16_t n) {
  AcquisitionState& a = p.acquisition;
  a.TimeCodedTable[PageTableIndex(n)] = 1;
  a.PageTypeTable[PageTableIndex(n)] = kKindSinglePage;
  ListEntry(p, kSingleList, n).wanted = 1;
  ListEntry(p, kMultiList, n).wanted = 0;
  a.SubpageCountTable[PageTableIndex(n)] = 1;
}

// Step C.11: all subpages are there.
void CompletePage(Program& p, int c, uint16_t n) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];

  if (r.gaveUp && !r.timeCoded && r.slotSubcode[0] != 0) KeepSavedSubpages(p, c, r.requestedPage);
  if (r.timeCoded && InPageTables(n)) LearnTimeCoded(p, n);
  SortSlots(p, c);
  const uint16_t k = r.slotsUsed;
  if (a.ServingMemory == c) {
    p.driver.SubpageCount = k;
    a.ServingMemory = 0xFF;
    a.PendingPage.clear();
  }
  if (InPageTables(n)) ListEntry(p, k == 1 ? kSingleList : kMultiList, n).taken = 1;
  const PageNumber page = r.requestedPage;
  const PageNumber current = p.driver.CurrentPage;
  p.hardware.PageMemoryReadStatus[c] = 0;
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

// Whether work image 0 holds what page memory c was asked for. The control
// row carries the marks DecoderPageArrived wrote just before; without them
// the read did not come from a decoder's page memory (no decoder, or lines
// that do not reach it), and nothing of it is a page.
enum class ReadCheck { kPage, kNoDecoder, kOtherPage };

ReadCheck CheckRead(Program& p, int c, int memory) {
  const PageImage& image = p.acquisition.WorkImages[0];
  const uint8_t* row25 = image.data() + kImageRow25;
  if (p.hardware.PageMemoryReadStatus[memory] != 0) return ReadCheck::kNoDecoder;
  if ((row25[8] & 0x10) == 0 || row25[9] != 0x20) return ReadCheck::kNoDecoder;
  const PageMemoryRecord& r = p.acquisition.records[c];
  const PageNumber& page = r.requestedPage;
  if (page.size() != 3) return ReadCheck::kOtherPage;
  // The digits the page memory was asked for; a digit the decoder could not
  // read has bit 4 set.
  const int magazine = (row25[8] & 7) == 0 ? 8 : (row25[8] & 7);
  if (page[0] != '*' && HexDigitValue(page[0]) != magazine) return ReadCheck::kOtherPage;
  if (page[1] != '*' && (row25[1] & 0x1F) != HexDigitValue(page[1])) return ReadCheck::kOtherPage;
  if (page[2] != '*' && (row25[0] & 0x1F) != HexDigitValue(page[2])) return ReadCheck::kOtherPage;
  if (memory != c && SubcodeOf(image) != r.armedSubcode) return ReadCheck::kOtherPage;
  return ReadCheck::kPage;
}

void ReportReadError(Program& p) {
  if (p.acquisition.ReadErrorReported) return;
  // Set first: the box waits for a key while the poll runs on.
  p.acquisition.ReadErrorReported = true;
  ShowError(p, 44, 8, kReadErrorText);
}

// Asks the page memory that delivered a page of record c again: the record's
// own for any subpage, the helper for the one it looks for.
void Rearm(Program& p, int c, int memory) {
  const PageMemoryRecord& r = p.acquisition.records[c];
  if (r.idle) return;
  if (memory == c) {
    ArmRequest(p, c);
  } else if (r.seeking) {
    ArmHelper(p, c);
  }
}

// Step C: a page has arrived in page memory `memory`: record c's own, or its
// helper.
void ProcessArrival(Program& p, int c, int memory) {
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
  DecoderReadPage(p, static_cast<uint8_t>(memory));
  a.PollStart = static_cast<uint16_t>((c + 1) % kAcquisitionMemories);
  switch (CheckRead(p, c, memory)) {
    case ReadCheck::kNoDecoder:
      // Never a page: the request ends as a failed read.
      p.hardware.PageMemoryReadStatus[c] = kReadFailed;
      ReportReadError(p);
      EndFailedRequest(p, c);
      return;
    case ReadCheck::kOtherPage:
      Rearm(p, c, memory);
      return;
    case ReadCheck::kPage:
      a.LastArrivalTime = ClockSeconds(p);
      break;
  }
  if (!CheckStation(p, c)) {
    // Dropped; the page memory waits for the next transmission.
    Rearm(p, c, memory);
    return;
  }
  PageMemoryRecord& r = a.records[c];
  uint16_t n = PageValue(r.requestedPage);
  if (IsTopTablePage(a, r.requestedPage)) {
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
    return;
  }
  bool complete = false;
  int slot = RecordSubpage(p, c, n, &complete);
  if (slot >= 0) {
    a.MemoryStore[c][slot] = a.WorkImages[0];
    if (r.requestedPage == p.driver.CurrentPage) a.SubpageStore[slot] = a.WorkImages[0];
  }
  if (complete) {
    CompletePage(p, c, n);
    return;
  }
  if (memory == c) ArmRequest(p, c);
  if (r.requestedPage == p.driver.CurrentPage && slot >= 0) {
    if (r.expectedCount > 1 && (SubpageWindowOpen(p) || p.driver.PageStatus == kPageStatusQueued)) {
      UpdateSubpageWindow(p, c, r.expectedCount, static_cast<uint16_t>(slot + 1));
      p.driver.CurrentSubpage = static_cast<uint16_t>(slot + 1);
      ShowPage(p, p.driver.CurrentSubpage);
      FillAttr(p, 1, 25, 18, 1, kStatusGreen);
    } else if (slot + 1 == p.driver.CurrentSubpage) {
      ShowPage(p, p.driver.CurrentSubpage);
    }
  }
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

// No page has come into any page memory for a while although requests
// run: all of them may wait for pages the station does not send (another
// station was tuned in). Page 100, which every service has, shows it soon.
bool AskForTheIndexPage(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  int32_t quiet = static_cast<int32_t>(ClockSeconds(p) - a.LastArrivalTime);
  if (quiet < 0) {
    a.LastArrivalTime = ClockSeconds(p);  // midnight
    return false;
  }
  if (quiet <= static_cast<int32_t>(p.settings.SinglePageTimeLimit / 2)) return false;
  for (const PageMemoryRecord& r : a.records) {
    if (!r.idle && r.requestedPage == kIndexPage) return false;
  }
  StartRequest(p, c, kIndexPage, ExpectedSubpages(p, kIndexPage));
  return true;
}

void BackgroundScan(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  if (AskForTheIndexPage(p, c)) return;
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
  if (c == BttMemory(p) && r.idle) {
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
    if (read_ok) {
      DecodeBtt(p);
      EndRequestsNotTransmitted(p);
    }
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
  // At most one page read by fast collection; the page memories of the
  // user's page and the TOP tables are looked at in the same pass.
  FastCollectionPoll(p);
  AcquisitionState& a = p.acquisition;
  for (int i = 0; i < kAcquisitionMemories; ++i) {
    int c = (i + a.PollStart) % kAcquisitionMemories;
    if (FastCollectionOwns(p, c)) continue;
    if (a.records[c].idle) {
      ScheduleMemory(p, c);
    } else if (!CheckTimeOut(p, c)) {
      continue;
    } else if (DecoderPageArrived(p, static_cast<uint8_t>(c))) {
      ProcessArrival(p, c, c);
      return;
    } else if (a.records[c].seeking &&
               DecoderPageArrived(p, static_cast<uint8_t>(HelperMemory(c)))) {
      ProcessArrival(p, c, HelperMemory(c));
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
