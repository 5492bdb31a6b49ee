#include "program/acquisition/fast_collection.h"

#include <algorithm>

#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/acquisition/request_queue.h"
#include "program/acquisition/station_watch.h"
#include "program/display/render_page.h"
#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/hardware/decoder.h"
#include "program/hardware/i2c_bus.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusGreen = 2;
constexpr uint8_t kPageStatusQueued = 5;
constexpr uint8_t kErrorFlag = 0x10;      // row 25 columns 0..7
constexpr uint64_t kMicros = 1'000'000;
// How long a page memory may wait for a page of a magazine that has not
// been seen yet, and of one that has, before it is given another one.
constexpr uint64_t kProbePatience = kMicros * 6 / 10;
constexpr uint64_t kSeenPatience = 4 * kMicros;
// A carousel that has shown no new subpage this long is filed as far as it
// has come (a page that only ever shows one subpage number, a subpage that
// is never sent, a count larger than what is sent).
constexpr uint64_t kPartialAfter = 1 * kMicros;
// The longest pause before a page memory holding an unneeded page is asked
// again; about one page of a magazine.
constexpr uint64_t kLongestRest = 50'000;
// Weight of a page already filed when page memories are shared out among
// the magazines: pages not seen yet are likelier where many pages are.
constexpr double kUnseenShare = 0.1;
// What one page memory on any magazine is worth against the pages missing
// in one magazine.
constexpr double kAnyMagazineNeed = 1.0;
// Share of the captures of a magazine that were needed, as a running
// average: its weight of the latest capture and its value before any.
constexpr double kYieldWeight = 0.2;
constexpr double kFirstYield = 0.5;
// How often pages that may have become complete by time alone are looked at.
constexpr uint64_t kSweepInterval = kMicros / 4;
// A round (every page filed once) lasts at least this long, and at most the
// longer time when some page never completes.
constexpr uint64_t kShortestRound = 60 * kMicros;
constexpr uint64_t kLongestRound = 600 * kMicros;

// What the control row of a held page says.
struct Capture {
  uint16_t page = 0;     // page value 0x100..0x8FF
  uint16_t subpage = 0;  // limited to SubpageCapacity; 0 = none
};

// The request of a fast page memory, also shown on the status line.
std::string Label(uint8_t magazine) {
  return magazine == 0 ? "***" : std::string(1, static_cast<char>('0' + magazine)) + "**";
}

bool IsTopTable(uint16_t n) { return (n & 0xFF0) == 0x1F0; }

bool DecimalPage(uint16_t n) { return (n & 0x0F) <= 9 && ((n >> 4) & 0x0F) <= 9; }

uint8_t MagazineOf(uint16_t n) { return static_cast<uint8_t>(n >> 8); }

uint64_t Now(const Program& p) { return p.machine.NowMicros(); }

// Row 25 columns 0..9 of page memory c.
bool ReadControlRow(Program& p, int c, std::array<uint8_t, 10>& row) {
  const uint8_t pointer[4] = {8, static_cast<uint8_t>(c), 25, 0};
  return I2cWrite(p, kDecoderWrite, 4, pointer) && I2cRead(p, kDecoderRead, 10, row.data());
}

// False when a digit of the page number or subcode came with a Hamming error.
bool DecodeControlRow(const Program& p, const std::array<uint8_t, 10>& row, Capture& capture) {
  for (int i = 0; i <= 5; ++i) {
    if (row[i] & kErrorFlag) return false;
  }
  uint16_t magazine = row[8] & 7;
  if (magazine == 0) magazine = 8;
  capture.page = static_cast<uint16_t>(magazine << 8 | (row[1] & 0x0F) << 4 | (row[0] & 0x0F));
  PageImage image{};
  std::copy(row.begin(), row.end(), image.begin() + kImageRow25);
  capture.subpage = SubpageNumber(p, image);
  return true;
}

bool PageWanted(const Program& p, uint16_t n) {
  if (n < kFirstPageValue || n > kLastPageValue || IsTopTable(n)) return false;
  const AcquisitionState& a = p.acquisition;
  const int i = PageTableIndex(n);
  if (!a.StationPageList[i]) return false;
  // A page the tables call "not transmitted" evidently is.
  return a.SingleList[i].wanted || a.MultiList[i].wanted ||
         (DecimalPage(n) && a.PageTypeTable[i] == kKindNotTransmitted);
}

bool Needed(const Program& p, const Capture& capture) {
  if (!PageWanted(p, capture.page)) return false;
  const auto it = p.fast.pages.find(capture.page);
  return it == p.fast.pages.end() || it->second.subpages.count(capture.subpage) == 0;
}

// Every subpage number 1..count has been read.
bool AllRead(const FastPage& page, uint16_t count) {
  for (uint16_t s = 1; s <= count; ++s) {
    if (page.subpages.count(s) == 0) return false;
  }
  return true;
}

// Number of subpages the page file of n gets now; 0 = not yet complete.
uint16_t FileCount(const Program& p, uint16_t n, const FastPage& page) {
  if (page.subpages.empty()) return 0;
  if (page.subpages.count(0)) return 1;
  const FastCollectionState& f = p.fast;
  const uint16_t last_read = page.subpages.rbegin()->first;
  const uint16_t last_seen =
      std::max(last_read, page.seen.empty() ? uint16_t{0} : *page.seen.rbegin());
  const uint8_t tabled = p.acquisition.SubpageCountTable[PageTableIndex(n)];
  if (tabled >= 1 && tabled <= 9 && last_seen <= tabled && AllRead(page, tabled)) return tabled;
  // Filed already in this round: a subpage seen later joins the file.
  if (page.filedRound == f.round) return last_read;
  // The carousel as the last round filed it.
  if (page.filedCount > 0 && last_seen <= page.filedCount && AllRead(page, page.filedCount))
    return page.filedCount;
  if (page.wraps >= 1 && AllRead(page, last_seen)) return last_seen;
  // Subpage numbers with gaps: twice round, and every number seen is here.
  if (page.wraps >= 2 && std::all_of(page.seen.begin(), page.seen.end(),
                                     [&](uint16_t s) { return page.subpages.count(s) != 0; }))
    return last_seen;
  // No new subpage for a while: file what has come; later subpages join the
  // file when they come.
  if (Now(p) - page.lastRead >= kPartialAfter) return last_read;
  return 0;
}

void Observe(Program& p, const Capture& capture) {
  FastPage& page = p.fast.pages[capture.page];
  const uint16_t s = capture.subpage;
  if (page.repeats > 0 && s == page.lastSeen) {
    ++page.repeats;
  } else {
    if (s > 0 && s < page.lastSeen) ++page.wraps;
    page.lastSeen = s;
    page.repeats = 1;
    page.lastSeenSince = Now(p);
  }
  if (s > 0) page.seen.insert(s);
}

// The page kind learnt from reception, as the classic collection does.
void LearnKind(Program& p, uint16_t n, bool with_subpages) {
  AcquisitionState& a = p.acquisition;
  const int i = PageTableIndex(n);
  uint8_t& kind = a.PageTypeTable[i];
  if (!with_subpages && (kind == kKindNotTransmitted || IsMultiPageKind(kind))) {
    kind = kKindSinglePage;
    a.SingleList[i].wanted = 1;
    a.MultiList[i].wanted = 0;
  } else if (with_subpages && (kind == kKindNotTransmitted || IsSinglePageKind(kind))) {
    kind = kKindMultiPage;
    a.MultiList[i].wanted = 1;
    a.SingleList[i].wanted = 0;
    a.SubpageCountTable[i] = static_cast<uint8_t>(a.SubpageCapacity & 0xFF);
  }
}

// Writes the page file of n from the subpages read, through the store of
// page memory c (free while it holds a fast request).
void FilePage(Program& p, int c, uint16_t n, FastPage& page, uint16_t count) {
  AcquisitionState& a = p.acquisition;
  FastCollectionState& f = p.fast;
  count = std::min(count, a.SubpageCapacity);
  PageStore& store = a.MemoryStore[c];
  if (count == 0 || store.size() < count) return;
  if (page.subpages.count(0)) {
    store[0] = page.subpages.at(0);
  } else {
    for (uint16_t s = 1; s <= count; ++s) {
      const auto it = page.subpages.find(s);
      if (it != page.subpages.end()) {
        store[s - 1] = it->second;
      } else {
        store[s - 1].fill(0);  // a gap in the subpage numbers
      }
    }
  }
  const PageNumber number = PageText(n);
  const int i = PageTableIndex(n);
  (count == 1 ? a.SingleList[i] : a.MultiList[i]).taken = 1;
  page.filedRound = f.round;
  page.filedCount = count;
  page.changed = false;
  ++f.filesWritten;
  const PageNumber current = p.driver.CurrentPage;
  if (p.settings.CompareWithSaved) CompareWithSavedPage(p, c, number);
  PageFileSave(p, c, number, count);
  if (p.settings.QueueMode) QueueRemove(p, number);
  if (number == current) {
    // The page on the screen came round again: show the new copy, as the
    // classic collection does.
    std::copy_n(store.begin(), count, a.SubpageStore.begin());
    p.driver.SubpageCount = count;
    if (p.driver.SubpageWindow != 0 || p.driver.PageStatus == kPageStatusQueued) {
      p.driver.CurrentSubpage = 1;
    }
    p.driver.PageStatus = 0;
    ShowPage(p, p.driver.CurrentSubpage);
    UpdateStatusWindow(p);
  }
}

void FileIfComplete(Program& p, int c, uint16_t n) {
  FastPage& page = p.fast.pages[n];
  const uint16_t count = FileCount(p, n, page);
  if (count == 0) return;
  if (page.filedRound == p.fast.round && !page.changed) return;  // nothing new since
  FilePage(p, c, n, page, count);
}

// Gives page memory c back to the scheduler, which asks it again at once.
void Rearm(Program& p, int c) {
  FastMemory& m = p.fast.memories[c];
  m.armed = false;
  m.waiting = false;
  m.restUntil = 0;
  ResetRecord(p, c);
  ScheduleMemory(p, c);
}

bool RecordIsOurs(const Program& p, int c) {
  const FastMemory& m = p.fast.memories[c];
  const PageMemoryRecord& r = p.acquisition.records[c];
  return m.armed && !r.idle && r.requestedPage == Label(m.magazine);
}

// The magazine page memory c is asked for next; 0 = any magazine.
uint8_t ChooseMagazine(Program& p, int c) {
  const AcquisitionState& a = p.acquisition;
  FastCollectionState& f = p.fast;
  std::array<double, 9> need{};
  std::array<int, 9> seen{};
  for (const auto& [n, page] : f.pages) {
    if (!PageWanted(p, n)) continue;
    ++seen[MagazineOf(n)];
    // Pages not filed yet; and a little for every page on the air, as a
    // magazine with many pages may hold more that were not seen yet.
    need[MagazineOf(n)] += page.filedRound != f.round ? 1 : kUnseenShare;
  }
  if (a.BttReceived) {
    // Announced by TOP and never seen: less likely to come the longer the
    // magazine has been watched (TOP may announce pages nobody sends).
    std::array<int, 9> announced{};
    for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
      const uint8_t kind = a.PageTypeTable[PageTableIndex(n)];
      if (kind >= 1 && kind <= 11 && PageWanted(p, n) && f.pages.count(n) == 0)
        ++announced[MagazineOf(n)];
    }
    for (int m = 1; m <= 8; ++m) {
      // A magazine the page memory on any magazine has never met is
      // probably not on the air.
      const double unmet = f.magazineSeen[m] ? 0 : f.anyCaptures / 4.0;
      // TOP may announce pages of a whole service that are sent elsewhere:
      // count no more of them than the magazine has shown pages so far.
      const double likely = std::min(announced[m], std::max(1, seen[m]));
      need[m] += likely / (1.0 + 4.0 * f.magazineMisses[m] + unmet);
    }
  }
  std::array<int, 9> busy{};
  for (int d = 0; d < kAcquisitionMemories; ++d) {
    if (d != c && RecordIsOurs(p, d) && !f.memories[d].waiting) ++busy[f.memories[d].magazine];
  }
  // One page memory takes any magazine: it finds the magazines on the air
  // and the pages of magazines no page memory watches.
  uint8_t best = 0;
  double best_score = busy[0] == 0 ? kAnyMagazineNeed : 0;
  for (int k = 0; k < 8; ++k) {
    const uint8_t m = static_cast<uint8_t>((f.nextMagazine - 1 + k) % 8 + 1);
    const double score = f.magazineYield[m] * need[m] / (1 + 3 * busy[m]);
    if (score > best_score) {
      best = m;
      best_score = score;
    }
  }
  if (best_score == 0) {
    // Nothing known to be missing: try the magazines in turn.
    for (int k = 0; k < 8 && best == 0; ++k) {
      const uint8_t m = static_cast<uint8_t>((f.nextMagazine - 1 + k) % 8 + 1);
      if (busy[m] == 0 && f.magazineMisses[m] < 2) best = m;
    }
    if (best == 0) best = f.nextMagazine;
  }
  if (best != 0) f.nextMagazine = static_cast<uint8_t>(best % 8 + 1);
  return best;
}

// A new round: every page is fetched again once all have been filed.
void MaybeStartRound(Program& p) {
  FastCollectionState& f = p.fast;
  const uint64_t age = Now(p) - f.roundStart;
  if (age < kShortestRound) return;
  const bool all_filed = std::all_of(f.pages.begin(), f.pages.end(), [&](const auto& entry) {
    return entry.second.filedRound == f.round || !PageWanted(p, entry.first);
  });
  if (!all_filed && age < kLongestRound) return;
  ++f.round;
  f.roundStart = Now(p);
  for (auto& [n, page] : f.pages) {
    page.subpages.clear();
    page.seen.clear();
    page.wraps = 0;
    page.repeats = 0;
  }
}

// The pages collected so far belong to the station they came from.
void FollowStation(Program& p) {
  FastCollectionState& f = p.fast;
  if (f.station == p.acquisition.CurrentStation) return;
  f.station = p.acquisition.CurrentStation;
  f.pages.clear();
  f.magazineSeen.fill(false);
  f.magazineMisses.fill(0);
  f.magazineRepeats.fill(0);
  f.anyCaptures = 0;
  f.magazineYield.fill(kFirstYield);
  f.round = 1;
  f.roundStart = Now(p);
}

// Another page memory holds the same transmission, waiting to be read.
bool HeldElsewhere(const Program& p, int c, const std::array<uint8_t, 10>& control) {
  for (int d = 0; d < kAcquisitionMemories; ++d) {
    const FastMemory& other = p.fast.memories[d];
    if (d != c && other.waiting && FastCollectionOwns(p, d) &&
        std::equal(control.begin(), control.begin() + 9, other.control.begin()))
      return true;
  }
  return false;
}

uint32_t NextRandom(FastCollectionState& f) {
  f.random ^= f.random << 13;
  f.random ^= f.random >> 17;
  f.random ^= f.random << 5;
  return f.random;
}

// Files the pages that have become complete by time alone, through the
// store of any fast page memory.
void Sweep(Program& p) {
  FastCollectionState& f = p.fast;
  if (Now(p) < f.nextSweep) return;
  f.nextSweep = Now(p) + kSweepInterval;
  int c = 0;
  while (c < kAcquisitionMemories && !FastCollectionOwns(p, c)) ++c;
  if (c == kAcquisitionMemories) return;
  for (auto& [n, page] : f.pages) {
    if (page.filedRound != f.round && !page.subpages.empty() && PageWanted(p, n))
      FileIfComplete(p, c, n);
  }
}

// Reads the held page of page memory c and files it.
void ReadHeldPage(Program& p, int c) {
  FastCollectionState& f = p.fast;
  FastMemory& m = f.memories[c];
  const std::array<uint8_t, 10> control = m.control;
  DecoderReadPage(p, static_cast<uint8_t>(c));
  PageImage& image = p.acquisition.WorkImages[0];
  // The control row still as it was, seen-marks included: no capture has
  // ended in this page memory while it was read.
  const bool whole = p.hardware.PageMemoryReadStatus[c] == 0 &&
                     std::equal(control.begin(), control.end(), image.begin() + kImageRow25);
  if (!whole) {
    ++f.readsDiscarded;
    Rearm(p, c);
    return;
  }
  ++f.pagesRead;
  ShowSignalState(p);
  if (!CheckStation(p, c)) {
    // Another station, or one not known yet: the page is dropped.
    if (RecordIsOurs(p, c)) Rearm(p, c);
    m.armed = false;
    return;
  }
  FollowStation(p);
  Capture capture;
  if (DecodeControlRow(p, control, capture)) {
    FastPage& page = f.pages[capture.page];
    LearnKind(p, capture.page, capture.subpage != 0);
    // The search marker names the page, as after a request for it alone.
    const std::string marker = "M" + std::to_string(c % 10) + " " + PageText(capture.page);
    std::copy(marker.begin(), marker.end(), image.begin() + 1);
    if (capture.subpage == 0)
      page.subpages.clear();
    else
      page.subpages.erase(0);
    page.subpages[capture.subpage] = image;
    page.changed = true;
    page.lastRead = Now(p);
    FileIfComplete(p, c, capture.page);
  }
  if (RecordIsOurs(p, c)) Rearm(p, c);
}

// Hands the page memories back when fast collection is off.
void ReleaseAll(Program& p) {
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    const bool ours = RecordIsOurs(p, c);
    p.fast.memories[c].armed = false;
    if (ours) Rearm(p, c);
  }
}

// The user's page (or a queued one) takes a page memory at once.
void GiveWayToUser(Program& p) {
  const AcquisitionState& a = p.acquisition;
  const bool user = !p.settings.QueueMode && a.PendingPage >= "100";
  const bool queued = p.settings.QueueMode && !a.QueuedPages.empty();
  if (!user && !queued) return;
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    if (a.records[c].idle && a.records[c].scanEnabled) return;  // the scheduler has one
  }
  int pick = -1;
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    if (!FastCollectionOwns(p, c)) continue;
    if (pick < 0 || (p.fast.memories[pick].waiting && !p.fast.memories[c].waiting)) pick = c;
  }
  if (pick >= 0) Rearm(p, pick);
}

}  // namespace

bool FastCollectionOwns(const Program& p, int c) {
  return RecordIsOurs(p, c) && p.acquisition.records[c].startTime == p.fast.memories[c].recordStart;
}

void FastCollectionArm(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  PageMemoryRecord& r = a.records[c];
  FastMemory& m = p.fast.memories[c];
  const uint8_t magazine = ChooseMagazine(p, c);
  const PageNumber label = Label(magazine);
  // "***" and a marked fourth digit: any subpage, captured once and held.
  std::string subcode = "***";
  subcode += static_cast<char>('*' | 0x80);
  p.hardware.PageMemoryReadStatus[c] = 0;
  DecoderRequestPage(p, static_cast<uint8_t>(c), label, subcode);
  r.requestedPage = label;
  r.expectedCount = 1;
  r.lastSubpage = 0;
  r.received.fill(0);
  r.idle = false;
  r.startTime = ClockSeconds(p);
  r.timeLimit = p.settings.OtherPageTimeLimit;
  WriteText(p, static_cast<uint16_t>(20 + 4 * c), 25, 3, kStatusGreen, label);
  m.armed = true;
  m.waiting = false;
  m.restUntil = 0;
  m.magazine = magazine;
  m.armedAt = Now(p);
  m.recordStart = r.startTime;
}

bool FastCollectionPoll(Program& p) {
  FastCollectionState& f = p.fast;
  if (!p.settings.FastCollection) {
    ReleaseAll(p);
    return false;
  }
  FollowStation(p);
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    FastMemory& m = f.memories[c];
    if (!m.armed) continue;
    if (!RecordIsOurs(p, c)) {
      m.armed = false;  // another request took the page memory
      m.waiting = false;
    } else if (!FastCollectionOwns(p, c)) {
      // Asked again by someone else, perhaps to capture every transmission:
      // what it holds can no longer be trusted.
      Rearm(p, c);
    }
  }
  GiveWayToUser(p);
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    FastMemory& m = f.memories[c];
    if (!FastCollectionOwns(p, c) || m.waiting) continue;
    if (m.restUntil != 0) {
      if (Now(p) >= m.restUntil) Rearm(p, c);
      continue;
    }
    if (!DecoderPageArrived(p, static_cast<uint8_t>(c))) {
      const bool seen = m.magazine == 0 || f.magazineSeen[m.magazine];
      if (Now(p) - m.armedAt > (seen ? kSeenPatience : kProbePatience)) {
        if (m.magazine != 0) {
          if (f.magazineMisses[m.magazine] < 255) ++f.magazineMisses[m.magazine];
          f.magazineYield[m.magazine] /= 2;
        }
        Rearm(p, c);
      }
      continue;
    }
    Capture capture;
    if (!ReadControlRow(p, c, m.control) || !DecodeControlRow(p, m.control, capture)) {
      ++f.capturesSkipped;
      Rearm(p, c);
      continue;
    }
    const uint8_t magazine = MagazineOf(capture.page);
    if (m.magazine == 0 && f.anyCaptures < 0xFFFF) ++f.anyCaptures;
    const bool needed = Needed(p, capture);
    f.magazineYield[magazine] =
        (1 - kYieldWeight) * f.magazineYield[magazine] + (needed ? kYieldWeight : 0);
    f.magazineSeen[magazine] = true;
    f.magazineMisses[magazine] = 0;
    if (f.pages.count(capture.page) && f.magazineRepeats[magazine] < 0xFFFF)
      ++f.magazineRepeats[magazine];
    Observe(p, capture);
    if (needed && HeldElsewhere(p, c, m.control)) {
      // The same transmission in two page memories: this one is free at
      // once, and out of step with the other from now on.
      ++f.capturesSkipped;
      Rearm(p, c);
      continue;
    }
    if (needed) {
      m.waiting = true;
      continue;
    }
    ++f.capturesSkipped;
    if (PageWanted(p, capture.page)) FileIfComplete(p, c, capture.page);
    if (!RecordIsOurs(p, c)) continue;
    const uint64_t rest = NextRandom(f) % (2 * kLongestRest);
    if (rest < kLongestRest) {
      m.restUntil = Now(p) + rest + 1;
    } else {
      Rearm(p, c);
    }
  }
  MaybeStartRound(p);
  Sweep(p);
  if (f.readLastPass) {
    f.readLastPass = false;
    return false;
  }
  for (int c = 0; c < kAcquisitionMemories; ++c) {
    FastMemory& m = f.memories[c];
    if (!FastCollectionOwns(p, c) || !m.waiting) continue;
    Capture capture;
    if (!DecodeControlRow(p, m.control, capture) || !Needed(p, capture)) {
      Rearm(p, c);  // read from another page memory meanwhile
      continue;
    }
    ReadHeldPage(p, c);
    f.readLastPass = true;
    return true;
  }
  return false;
}

}  // namespace miralux
