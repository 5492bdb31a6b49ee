#include "program/acquisition/fast_collection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/acquisition/request_queue.h"
#include "program/acquisition/station_watch.h"
#include "program/display/render_page.h"
#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusGreen = 2;
constexpr uint8_t kPageStatusQueued = 5;
constexpr uint8_t kErrorFlag = 0x10;      // row 25 columns 0..7
constexpr uint8_t kFoundMark = 0x10;      // row 25 column 8
constexpr uint8_t kSearchingMark = 0x20;  // row 25 column 9
constexpr uint8_t kExtensionRows = 0x10;  // register 1: row 24 is captured too
// Row 1 column 0 of a page memory asked for a page until its capture
// begins: a byte no capture leaves there (rows start as spaces).
constexpr uint8_t kNotBegun = 0x00;
constexpr uint64_t kMicros = 1'000'000;
// How long a page memory may wait for a page of a magazine that has not
// been seen yet, and of one that has, before it is given another one.
constexpr uint64_t kProbePatience = kMicros * 6 / 10;
constexpr uint64_t kSeenPatience = 4 * kMicros;
// Share of the captures of a magazine that were needed, as a running
// average: its weight of the latest capture and its value before any.
constexpr double kYieldWeight = 0.1;
constexpr double kFirstYield = 1;

// A subpage is read again after this long at least, and a quarter second
// for each subpage known (the time a whole pass of the bus would take,
// several times over).
constexpr uint64_t kShortestRefresh = 60 * kMicros;
constexpr uint64_t kRefreshPerSubpage = kMicros / 4;
// A subpage not seen for this long, on a page watched this long, has left
// the air: the page file drops it (a page that carries the time of its last
// change as subcode, a carousel that got shorter).
constexpr uint64_t kGoneAfter = 600 * kMicros;
// The longest pause before a page memory holding an unneeded page is asked
// again; about one page of a magazine.
constexpr uint64_t kLongestRest = 50'000;
// Sightings of a page this close are of the same transmission.
constexpr uint64_t kSameTransmission = 5'000;
// Two subpages this close came back to back.
constexpr uint64_t kBackToBack = kMicros / 2;
// The signal state on the status line after a read, at most this often.
constexpr uint64_t kSignalShownEvery = kMicros;
// Bytes of the parts of a page memory: the header text (row 0 from column
// 8), rows 1..23, row 24.
constexpr uint16_t kHeaderTextBytes = 32;
constexpr uint16_t kRowBytes = 40;
constexpr uint16_t kDisplayRowBytes = 23 * kRowBytes;

// What the control row of a held page says.
struct Capture {
  uint16_t page = 0;     // page value 0x100..0x8FF
  uint16_t subcode = 0;  // all 13 bits
};

// The request of a fast page memory, also shown on the status line.
std::string Label(uint8_t magazine) {
  return magazine == 0 ? "***" : std::string(1, static_cast<char>('0' + magazine)) + "**";
}

bool IsTopTable(uint16_t n) { return (n & 0xFF0) == 0x1F0; }

bool DecimalPage(uint16_t n) { return (n & 0x0F) <= 9 && ((n >> 4) & 0x0F) <= 9; }

uint8_t MagazineOf(uint16_t n) { return static_cast<uint8_t>(n >> 8); }

bool IsRecordMemory(int c) { return c < kAcquisitionMemories; }

uint64_t Now(const Program& p) { return p.machine.NowMicros(); }

// Whether the control row holds only the bits the chip writes at the end of
// a capture: digits with their error flags, the magazine, no marks.
bool WrittenByChip(const std::array<uint8_t, 10>& row) {
  return std::none_of(row.begin(), row.begin() + 8, [](uint8_t b) { return (b & 0xE0) != 0; }) &&
         (row[8] & 0xF8) == 0 && row[9] == 0;
}

// False when a digit of the page number or subcode came with a Hamming error.
bool DecodeControlRow(const std::array<uint8_t, 10>& row, Capture& capture) {
  for (int i = 0; i <= 5; ++i) {
    if (row[i] & kErrorFlag) return false;
  }
  uint16_t magazine = row[8] & 7;
  if (magazine == 0) magazine = 8;
  capture.page = static_cast<uint16_t>(magazine << 8 | (row[1] & 0x0F) << 4 | (row[0] & 0x0F));
  capture.subcode = static_cast<uint16_t>((row[2] & 0x0F) | (row[3] & 0x07) << 4 |
                                          (row[4] & 0x0F) << 7 | (row[5] & 0x03) << 11);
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

// How long a subpage read stays fresh.
uint64_t RefreshAfter(const FastCollectionState& f) {
  return std::max<uint64_t>(kShortestRefresh, f.subpagesKnown * kRefreshPerSubpage);
}

FastWorth Worth(const Program& p, const Capture& capture) {
  if (!PageWanted(p, capture.page)) return kFastNotNeeded;
  const FastCollectionState& f = p.fast;
  const auto page = f.pages.find(capture.page);
  if (page == f.pages.end() || !page->second.filed) return kFastNewPage;
  // Of a page that carries the time of its last change only the newest
  // version counts.
  const SubcodeHistory& history = page->second.history;
  if (history.TimeCoded() && capture.subcode != history.Newest()) return kFastNotNeeded;
  const auto sub = page->second.subpages.find(capture.subcode);
  if (sub == page->second.subpages.end() || sub->second.readAt == 0) return kFastSubpage;
  if (Now(p) - sub->second.readAt >= RefreshAfter(f)) return kFastRefresh;
  return kFastNotNeeded;
}

void Observe(Program& p, const Capture& capture) {
  FastCollectionState& f = p.fast;
  const uint64_t now = Now(p);
  const uint8_t magazine = MagazineOf(capture.page);
  FastPage& page = f.pages[capture.page];
  if (page.firstSeen == 0) page.firstSeen = now;
  // How long the magazine takes to come round to a page again: the
  // shortest time between two sightings of a page, as a page is not seen
  // every time it comes; slowly longer when they all take longer. Page
  // memories that took the same transmission do not tell.
  if (page.lastSeen != 0 && now - page.lastSeen > kBackToBack) {
    uint64_t& cycle = f.magazineCycle[magazine];
    const uint64_t gap = now - page.lastSeen;
    cycle = cycle == 0 || gap < cycle ? gap : cycle + (gap - cycle) / 16;
  }
  const auto [entry, added] = page.subpages.try_emplace(capture.subcode);
  if (added) ++f.subpagesKnown;
  FastSubpage& sub = entry->second;
  if (page.lastSubcode >= 0 && page.lastSubcode != capture.subcode) {
    if (now - page.lastSeen < kBackToBack) page.backToBack = true;
  }
  if (page.lastSeen != 0 && now - page.lastSeen > kSameTransmission)
    page.repeat = now - page.lastSeen;
  page.lastSubcode = capture.subcode;
  page.lastSeen = now;
  page.history.See(capture.subcode);
  sub.seenAt = now;
  f.magazinePosition[magazine] = capture.page & 0xFF;
}

// The page kind learnt from reception, as the classic collection does. A
// page that carries the time of its last change has one subpage.
void LearnKind(Program& p, uint16_t n, bool with_subpages, bool time_coded) {
  AcquisitionState& a = p.acquisition;
  const int i = PageTableIndex(n);
  uint8_t& kind = a.PageTypeTable[i];
  if (time_coded) {
    a.TimeCodedTable[i] = 1;
    with_subpages = false;
  }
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

// Whether a saved subpage with `subcode` stays in the page file of `page`.
bool StaysFiled(const Program& p, const FastPage& page, uint16_t subcode) {
  if (subcode == 0) return false;  // the page has subpages now
  const uint64_t now = Now(p);
  if (now - page.firstSeen < kGoneAfter) return true;  // not watched long enough to tell
  const auto sub = page.subpages.find(subcode);
  return sub != page.subpages.end() && sub->second.seenAt != 0 &&
         now - sub->second.seenAt < kGoneAfter;
}

// A classic request is busy with page `number` (the user's page).
bool CollectedElsewhere(const Program& p, const PageNumber& number) {
  for (const PageMemoryRecord& r : p.acquisition.records) {
    if (!r.idle && r.requestedPage == number) return true;
  }
  return false;
}

// The subpage in work image 0 joins the page file of page n: the file
// keeps one record per subcode, in order of subcode, and the new record
// takes the place of the one with its subcode. A page without subpages
// (subcode 0) is that record alone.
void FilePage(Program& p, uint16_t n, uint16_t subcode) {
  AcquisitionState& a = p.acquisition;
  FastCollectionState& f = p.fast;
  FastPage& page = f.pages[n];
  // An older version of a page that carries the time of its last change
  // is not filed.
  if (page.history.TimeCoded() && subcode != page.history.Newest()) return;
  PageStore& store = a.CompareStore;
  const uint16_t capacity = std::min(a.SubpageCapacity, store.size());
  if (capacity == 0) return;
  const PageNumber number = PageText(n);
  const int i = PageTableIndex(n);
  PageImage& image = a.WorkImages[0];
  uint16_t count = 0;
  PageFileLoad(p, number, a.CurrentStation, store, count);
  // The saved copy of this subpage, for the comparison.
  int same_at = -1;
  for (uint16_t k = 0; k < count; ++k) {
    if (SubcodeOf(store[k]) == subcode) same_at = k;
  }
  bool unchanged = false;
  if (same_at >= 0) {
    constexpr int kFirst = 40, kEnd = 960;  // rows 1..23
    unchanged =
        std::equal(image.begin() + kFirst, image.begin() + kEnd, store[same_at].begin() + kFirst);
  }
  if (p.settings.CompareWithSaved && unchanged) {
    // The same as saved: counted in column 0, as the classic collection does.
    image[0] = (image[0] >= '0' && image[0] <= 127) ? static_cast<uint8_t>(image[0] + 1) : '1';
  }
  if (p.settings.CompareWithSaved && count > 0) a.UnchangedTable[i] = unchanged;
  // The records that stay, then the new one in its place. The newest
  // version of a page that carries the time of its last change stands
  // alone.
  const bool alone = subcode == 0 || page.history.TimeCoded();
  uint16_t kept = 0;
  for (uint16_t k = 0; k < count; ++k) {
    const uint16_t s = SubcodeOf(store[k]);
    if (s == subcode) continue;
    if (alone || !StaysFiled(p, page, s)) {
      // Not in the file any more: read again should it come back.
      const auto dropped = page.subpages.find(s);
      if (dropped != page.subpages.end()) dropped->second.readAt = 0;
      continue;
    }
    if (kept != k) store[kept] = store[k];
    ++kept;
  }
  if (kept >= capacity) {
    // No room: the subpage seen longest ago gives way.
    uint16_t oldest = 0;
    uint64_t oldest_seen = UINT64_MAX;
    for (uint16_t k = 0; k < kept; ++k) {
      const auto sub = page.subpages.find(SubcodeOf(store[k]));
      const uint64_t seen = sub == page.subpages.end() ? 0 : sub->second.seenAt;
      if (seen < oldest_seen) {
        oldest = k;
        oldest_seen = seen;
      }
    }
    std::copy(store.begin() + oldest + 1, store.begin() + kept, store.begin() + oldest);
    --kept;
  }
  uint16_t at = 0;
  while (at < kept && SubcodeOf(store[at]) < subcode) ++at;
  std::copy_backward(store.begin() + at, store.begin() + kept, store.begin() + kept + 1);
  store[at] = image;
  count = static_cast<uint16_t>(kept + 1);

  (count == 1 ? a.SingleList[i] : a.MultiList[i]).taken = 1;
  page.filed = true;
  ++f.filesWritten;
  PageFileSaveStore(p, store, number, count);
  // A queued page with subpages is left to the request queue, which fetches
  // the whole carousel.
  if (p.settings.QueueMode && alone) QueueRemove(p, number);
  if (number == p.driver.CurrentPage && !CollectedElsewhere(p, number)) {
    // The page on the screen came round again: show the new copy, as the
    // classic collection does.
    std::copy_n(store.begin(), count, a.SubpageStore.begin());
    p.driver.SubpageCount = count;
    if (p.driver.SubpageWindow != 0 || p.driver.PageStatus == kPageStatusQueued ||
        p.driver.CurrentSubpage > count) {
      p.driver.CurrentSubpage = 1;
    }
    p.driver.PageStatus = 0;
    ShowPage(p, p.driver.CurrentSubpage);
    UpdateStatusWindow(p);
  }
}

bool RecordIsOurs(const Program& p, int c) {
  const FastMemory& m = p.fast.memories[c];
  const PageMemoryRecord& r = p.acquisition.records[c];
  return m.armed && !r.idle && r.requestedPage == Label(m.role.magazine);
}

// Whether fast collection may use helper page memory h (4..7) now.
bool HelperFree(const Program& p, int h) {
  const PageMemoryRecord& r = p.acquisition.records[h - kAcquisitionMemories];
  return p.settings.FastCollection && !p.hardware.DecoderMissing && r.scanEnabled && !r.seeking;
}

// Page memory c holds a fast request, asked for by fast collection itself.
bool Owned(const Program& p, int c) {
  const FastMemory& m = p.fast.memories[c];
  if (!m.armed || p.hardware.RequestSerial[c] != m.serial) return false;
  return IsRecordMemory(c) ? RecordIsOurs(p, c) : HelperFree(p, c);
}

// Armed, owned and not holding a page to be read: takes the next page its
// request matches.
bool Free(const Program& p, int c) { return Owned(p, c) && !p.fast.memories[c].waiting; }

// ---- Steering ------------------------------------------------------------------
//
// Every page memory not holding a page to be read has a role: the next page
// of a magazine (or of any magazine), a page by number, or a subpage by
// subcode. The roles worth most are filled.

// What each role is worth: the needed pages it can be expected to bring a
// second.
// - A page memory waiting for the next page of a magazine takes as many
//   pages a second as the magazine lets it (one for each time it takes to
//   have one), of which the share lately needed (the yield), or at least the
//   share the pages known to be missing there suggest. Every magazine on the
//   air keeps one such page memory before anything else (only so is every
//   page met in the end, the unknown ones and new subpages of carousels
//   among them); while it takes a page, another may wait for the page after
//   it.
// - A page looked for by number comes within half a cycle of its magazine
//   on average, if it is on the air at all: surely when seen and not read,
//   likely when TOP announces it between pages seen, less so beyond; each
//   time it did not come it is worth less. A carousel watched by number
//   brings a subpage not read yet now and then.
// - While magazines are being found, one page memory takes any magazine,
//   and a magazine not met yet is looked at for a moment, first where TOP
//   announces pages, one at a time, each look in vain making the next worth
//   much less; both come first.
constexpr double kFirstValue = 100;
constexpr double kWantingShare = 0.1;
constexpr double kWantingYield = 0.05;
constexpr double kRelayShare = 0.8;
constexpr double kLeastShare = 0.01;
constexpr double kAnnouncedShare = 0.3;
constexpr double kCarouselShare = 0.5;
constexpr double kUnreadChance = 1;
constexpr double kSubcodeChance = 0.8;
constexpr double kAmongSeenChance = 0.7;
constexpr double kAnnouncedChance = 0.3;
constexpr double kWatchChance = 0.3;
constexpr double kUnreadWatchChance = 0.6;
constexpr double kAnyValue = 150;
constexpr uint16_t kAnyCapturesToGiveUp = 16;
constexpr double kAnnouncedProbeValue = 150;
constexpr double kProbeValue = 30;
constexpr double kProbeDecay = 16;
// Until measured: a page memory on a magazine has a page after this long,
// and a magazine sends all its pages in this long.
constexpr uint64_t kFirstPageTime = kMicros / 4;
// A page memory changes its role for one worth clearly more: this factor,
// plus this margin.
constexpr double kMoveFactor = 1.5;
constexpr double kMoveMargin = 0.05;
// Pages TOP announces looked for at a time per magazine.
constexpr size_t kAnnouncedPerMagazine = 8;
// How long a page or subpage looked for by number may take, at least, and
// in magazine cycles; a carousel is watched this long at most.
constexpr uint64_t kShortestSearch = 2 * kMicros;
constexpr uint64_t kShortestSubcodeSearch = 5 * kMicros;
constexpr uint64_t kLongestWatch = 30 * kMicros;
constexpr uint64_t kUnknownCycle = 2 * kMicros;
// After a search in vain, the next one waits this long, doubling each time.
constexpr uint64_t kFirstRetry = 5 * kMicros;
constexpr uint64_t kLongestRetry = 300 * kMicros;

using Candidate = FastCandidate;

// A carousel number as broadcasters write subcodes (0001..0079), or -1.
int CarouselNumber(uint16_t subcode) {
  if (subcode >> 7) return -1;
  const int units = subcode & 0xF, tens = (subcode >> 4) & 0x7;
  return units > 9 ? -1 : tens * 10 + units;
}

uint16_t CarouselSubcode(int number) {
  return static_cast<uint16_t>((number % 10) | ((number / 10) << 4));
}

uint32_t NextRandom(FastCollectionState& f) {
  f.random ^= f.random << 13;
  f.random ^= f.random >> 17;
  f.random ^= f.random << 5;
  return f.random;
}

bool SearchDue(const Program& p, const FastSearch& search) { return Now(p) >= search.retryAt; }

void SearchFailed(const Program& p, FastSearch& search) {
  if (search.misses < 16) ++search.misses;
  search.retryAt = Now(p) + std::min(kLongestRetry, kFirstRetry << (search.misses - 1));
}

bool AllMagazinesMet(const FastCollectionState& f) {
  return std::all_of(f.magazineSeen.begin() + 1, f.magazineSeen.end(),
                     [](bool seen) { return seen; });
}

// A carousel: a page seen with a subcode other than 0, and not one whose
// subcode is the time of its last change.
bool IsCarousel(const FastPage& page) {
  return !page.subpages.empty() && page.subpages.rbegin()->first != 0 && !page.history.TimeCoded();
}

// Subcodes of a carousel sent back to back still to be looked for one by
// one: the numbers up to the highest read (or the count the tables give)
// not read, and the one after the highest while no count is known.
std::vector<uint16_t> SubcodesToSeek(const Program& p, uint16_t n, const FastPage& page) {
  std::vector<uint16_t> seek;
  std::array<bool, 80> read{};
  int highest = 0;
  for (const auto& [subcode, sub] : page.subpages) {
    const int number = CarouselNumber(subcode);
    if (number < 0) return {};  // numbered otherwise: no guessing
    if (sub.readAt == 0) continue;
    read[number] = true;
    highest = std::max(highest, number);
  }
  const uint8_t tabled = p.acquisition.SubpageCountTable[PageTableIndex(n)];
  const bool counted = tabled >= 2 && tabled <= 9 && highest <= tabled;
  const int last = counted ? tabled : std::min(highest + 1, 79);
  for (int number = 1; number <= last; ++number) {
    if (read[number]) continue;
    const uint16_t subcode = CarouselSubcode(number);
    const auto search = page.subcodeSearches.find(subcode);
    if (search == page.subcodeSearches.end() || SearchDue(p, search->second))
      seek.push_back(subcode);
  }
  return seek;
}

double CycleSeconds(const FastCollectionState& f, int m) {
  return static_cast<double>(f.magazineCycle[m] != 0 ? f.magazineCycle[m] : kUnknownCycle) /
         kMicros;
}

// A page looked for by number, on the air with `chance`.
double SearchValue(const FastCollectionState& f, int m, double chance) {
  return chance / (CycleSeconds(f, m) / 2);
}

std::vector<Candidate> WorkOutCandidates(const Program& p) {
  const AcquisitionState& a = p.acquisition;
  const FastCollectionState& f = p.fast;
  const uint64_t now = Now(p);
  std::vector<Candidate> list;
  if (!AllMagazinesMet(f) && f.anyCaptures < kAnyCapturesToGiveUp)
    list.push_back({{0, 0, -1}, kAnyValue});
  // What is known to be missing per magazine, and the pages known there.
  std::array<double, 9> missing{}, known{};
  for (const auto& [n, page] : f.pages) {
    if (!PageWanted(p, n) || page.firstSeen == 0) continue;
    const int m = MagazineOf(n);
    known[m] += 1;
    if (!page.filed) {
      missing[m] += 1;
    } else if (IsCarousel(page) &&
               (page.completeAt == 0 || now - page.completeAt >= RefreshAfter(f))) {
      missing[m] += kCarouselShare;
    }
  }
  std::array<std::vector<Candidate>, 9> announced;
  if (a.BttReceived) {
    // Announced by TOP and not seen yet; pages between those seen are
    // likelier sent than pages beyond them.
    for (int m = 1; m <= 8; ++m) {
      const uint16_t base = static_cast<uint16_t>(m << 8);
      uint16_t lowest = 0xFFFF, highest = 0;
      for (auto it = f.pages.lower_bound(base); it != f.pages.end() && it->first < base + 0x100;
           ++it) {
        if (it->second.firstSeen == 0) continue;
        lowest = std::min(lowest, it->first);
        highest = std::max(highest, it->first);
      }
      for (int k = 1; k <= 0x100; ++k) {
        // In the order they come, after the page seen last.
        const uint16_t n = static_cast<uint16_t>(base | ((f.magazinePosition[m] + k) & 0xFF));
        const uint8_t kind = a.PageTypeTable[PageTableIndex(n)];
        if (kind < 1 || kind > 11 || !PageWanted(p, n)) continue;
        const auto page = f.pages.find(n);
        if (page != f.pages.end() && page->second.firstSeen != 0) continue;
        const double chance = n > lowest && n < highest ? kAmongSeenChance : kAnnouncedChance;
        missing[m] += kAnnouncedShare * chance;
        known[m] += kAnnouncedShare * chance;
        if (page != f.pages.end() && !SearchDue(p, page->second.search)) continue;
        const uint8_t misses = page == f.pages.end() ? 0 : page->second.search.misses;
        announced[m].push_back({{static_cast<uint8_t>(m), n, -1},
                                SearchValue(f, m, chance) / (1 + 2 * misses) * (1 - 0.001 * k)});
      }
    }
  }
  // Page memories on a magazine whose capture has begun.
  std::array<bool, 9> begun{};
  for (int d = 0; d < kDecoderPageMemories; ++d) {
    const FastMemory& m = f.memories[d];
    if (Free(p, d) && m.started && m.role.page == 0) begun[m.role.magazine] = true;
  }
  Candidate probe;
  for (int m = 1; m <= 8; ++m) {
    const uint8_t magazine = static_cast<uint8_t>(m);
    if (f.magazineSeen[m]) {
      const uint64_t page_time =
          f.magazinePageTime[m] != 0 ? f.magazinePageTime[m] : kFirstPageTime;
      const double rate = static_cast<double>(kMicros) / static_cast<double>(page_time);
      const double share =
          std::max({f.magazineYield[m], missing[m] / std::max(1.0, known[m]), kLeastShare});
      // A magazine with nothing known to be missing and nothing needed
      // lately lets its page memory go where pages are.
      const bool wanting = missing[m] > kWantingShare || f.magazineYield[m] > kWantingYield;
      list.push_back({{magazine, 0, -1}, (wanting ? kFirstValue : 0) + rate * share});
      if (begun[m]) list.push_back({{magazine, 0, -1}, kRelayShare * rate * share});
      std::stable_sort(announced[m].begin(), announced[m].end(),
                       [](const Candidate& x, const Candidate& y) { return x.value > y.value; });
      if (announced[m].size() > kAnnouncedPerMagazine) announced[m].resize(kAnnouncedPerMagazine);
      list.insert(list.end(), announced[m].begin(), announced[m].end());
      continue;
    }
    const double value =
        (announced[m].empty() && known[m] == 0 ? kProbeValue : kAnnouncedProbeValue) /
        std::pow(kProbeDecay, f.magazineMisses[m]);
    if (value > probe.value) probe = {{magazine, 0, -1}, value};
  }
  if (probe.value > 0) list.push_back(probe);
  for (const auto& [n, page] : f.pages) {
    if (!PageWanted(p, n) || !SearchDue(p, page.search)) continue;
    const uint8_t magazine = MagazineOf(n);
    if (!page.filed && page.firstSeen != 0) {
      // Seen and not read: it is on the air.
      list.push_back({{magazine, n, -1}, SearchValue(f, magazine, kUnreadChance)});
      continue;
    }
    if (!IsCarousel(page)) continue;
    if (page.completeAt != 0 && now - page.completeAt < RefreshAfter(f)) continue;
    if (page.backToBack) {
      for (uint16_t subcode : SubcodesToSeek(p, n, page))
        list.push_back({{magazine, n, subcode}, SearchValue(f, magazine, kSubcodeChance)});
    }
    bool unread = false;
    for (const auto& [subcode, sub] : page.subpages) unread = unread || sub.readAt == 0;
    list.push_back(
        {{magazine, n, -1}, SearchValue(f, magazine, unread ? kUnreadWatchChance : kWatchChance)});
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const Candidate& x, const Candidate& y) { return x.value > y.value; });
  return list;
}

// The roles worth filling, most valuable first, worked out once a poll
// pass.
const std::vector<Candidate>& Candidates(Program& p) {
  FastCollectionState& f = p.fast;
  if (f.candidatesPass != f.pass || f.candidates.empty()) {
    f.candidates = WorkOutCandidates(p);
    f.candidatesPass = f.pass;
  }
  return f.candidates;
}

// Which free page memory fills each role of `list` (-1 = none), page
// memory `except` left out. The first role on a magazine is filled by a
// page memory on it whose capture has begun, if there is one, so the one
// waiting for the page after that fills the second.
std::vector<int> Match(const Program& p, const std::vector<Candidate>& list, int except) {
  const FastCollectionState& f = p.fast;
  std::vector<int> holder(list.size(), -1);
  std::array<bool, kDecoderPageMemories> used{};
  for (size_t i = 0; i < list.size(); ++i) {
    const FastRole& role = list[i].role;
    int pick = -1;
    for (int d = 0; d < kDecoderPageMemories; ++d) {
      if (d == except || used[d] || !Free(p, d) || !(f.memories[d].role == role)) continue;
      if (pick < 0 || (f.memories[d].started && !f.memories[pick].started)) pick = d;
    }
    if (pick < 0) continue;
    holder[i] = pick;
    used[pick] = true;
  }
  return holder;
}

// The most valuable role no free page memory but c fills; any magazine
// when there is none.
FastRole BestRole(Program& p, int c) {
  const std::vector<Candidate> list = Candidates(p);
  const std::vector<int> holder = Match(p, list, c);
  for (size_t i = 0; i < list.size(); ++i) {
    if (holder[i] < 0) return list[i].role;
  }
  // Every role is filled: one more page memory on a page watched by number,
  // pausing at random, takes its subpages in other turns; else one more on
  // the most valuable role.
  for (const Candidate& candidate : list) {
    if (candidate.role.page != 0 && candidate.role.subcode < 0) return candidate.role;
  }
  return list.empty() ? FastRole{} : list.front().role;
}

// Asks page memory c for `role`, capture once and hold.
void Request(Program& p, int c, const FastRole& role) {
  FastCollectionState& f = p.fast;
  FastMemory& m = f.memories[c];
  static const char kHex[] = "0123456789ABCDEF";
  const PageNumber page = role.page != 0 ? PageText(role.page) : Label(role.magazine);
  std::string subcode = "****";
  if (role.subcode >= 0) {
    subcode = {kHex[(role.subcode >> 11) & 0x3], kHex[(role.subcode >> 7) & 0xF],
               kHex[(role.subcode >> 4) & 0x7], kHex[role.subcode & 0xF]};
  }
  // A marked fourth digit: captured once and held.
  subcode[3] = static_cast<char>(static_cast<uint8_t>(subcode[3]) | 0x80);
  DecoderRequestPageUnmarked(p, static_cast<uint8_t>(c), page, subcode);
  // A byte the capture overwrites as it begins: the chip clears the rows
  // at the first capture after a request.
  const char sentinel[1] = {static_cast<char>(kNotBegun)};
  DecoderWriteText(p, static_cast<uint8_t>(c), 1, 0, std::string_view(sentinel, 1));
  m.armed = true;
  m.waiting = false;
  m.worth = kFastNotNeeded;
  m.restUntil = 0;
  m.started = false;
  m.role = role;
  m.armedAt = Now(p);
  m.serial = p.hardware.RequestSerial[c];
  // How long it may take.
  const uint64_t cycle = role.magazine != 0 && f.magazineCycle[role.magazine] != 0
                             ? f.magazineCycle[role.magazine]
                             : kUnknownCycle;
  uint64_t patience = kSeenPatience;
  if (role.page == 0) {
    patience = role.magazine == 0 || f.magazineSeen[role.magazine] ? kSeenPatience : kProbePatience;
  } else if (role.subcode >= 0) {
    patience = std::max(kShortestSubcodeSearch, 2 * cycle);
  } else if (IsCarousel(f.pages[role.page])) {
    FastPage& page = f.pages[role.page];
    if (page.watchSince == 0) {
      page.watchSince = Now(p);
    }
    patience = kLongestWatch;
  } else {
    patience = std::max(kShortestSearch, cycle + cycle / 2);
  }
  m.patience = Now(p) + patience;
}

// Gives page memory c its next request: a page memory of the scan goes back
// to the scheduler, which asks it again at once; a helper is asked here.
void Rearm(Program& p, int c) {
  FastMemory& m = p.fast.memories[c];
  m.waiting = false;
  if (IsRecordMemory(c)) {
    m.armed = false;
    ResetRecord(p, c);
    ScheduleMemory(p, c);
  } else {
    Request(p, c, BestRole(p, c));
  }
}

// A page memory that took nothing in time: what it looked for is less
// likely to come.
void Missed(Program& p, int c) {
  FastCollectionState& f = p.fast;
  const FastRole role = f.memories[c].role;
  if (role.page == 0) {
    if (role.magazine != 0) {
      if (f.magazineMisses[role.magazine] < 255) ++f.magazineMisses[role.magazine];
      f.magazineYield[role.magazine] /= 2;
    }
  } else {
    FastPage& page = f.pages[role.page];
    if (role.subcode >= 0) {
      SearchFailed(p, page.subcodeSearches[static_cast<uint16_t>(role.subcode)]);
    } else {
      page.watchSince = 0;
      SearchFailed(p, page.search);
    }
  }
  Rearm(p, c);
}

// The free page memories take the roles worth most: a role still open
// takes the page memory whose role is worth least, if the open one is worth
// clearly more (a page memory whose role another fills as well, or nobody
// needs any more, is worth nothing where it is).
void Steer(Program& p) {
  FastCollectionState& f = p.fast;
  const std::vector<Candidate> list = Candidates(p);
  const std::vector<int> holder = Match(p, list, -1);
  // As many roles as there are free page memories can be filled: the most
  // valuable ones. A page memory whose role is among them keeps it.
  size_t count = 0;
  for (int d = 0; d < kDecoderPageMemories; ++d) count += Free(p, d) ? 1 : 0;

  std::array<double, kDecoderPageMemories> worth{};
  std::array<bool, kDecoderPageMemories> keeps{};
  for (size_t i = 0; i < list.size(); ++i) {
    if (holder[i] < 0) continue;
    worth[holder[i]] = list[i].value;
    keeps[holder[i]] = i < count || f.memories[holder[i]].started;
  }
  for (size_t i = 0; i < list.size() && i < count; ++i) {
    if (holder[i] >= 0) continue;
    int least = -1;
    for (int d = 0; d < kDecoderPageMemories; ++d) {
      if (Free(p, d) && !keeps[d] && !f.memories[d].started &&
          (least < 0 || worth[d] < worth[least]))
        least = d;
    }
    if (least < 0) return;
    if (list[i].value < kMoveFactor * worth[least] + kMoveMargin) continue;
    keeps[least] = true;
    if (IsRecordMemory(least)) {
      // Through the scheduler, which asks the record's page memory again.
      Rearm(p, least);
    } else {
      Request(p, least, list[i].role);
    }
  }
}

// The pages collected so far belong to the station they came from.
void FollowStation(Program& p) {
  FastCollectionState& f = p.fast;
  if (f.station == p.acquisition.CurrentStation) return;
  f.station = p.acquisition.CurrentStation;
  f.pages.clear();
  f.subpagesKnown = 0;
  ++f.pass;
  f.magazineSeen.fill(false);
  f.magazineMisses.fill(0);
  f.magazinePosition.fill(0);
  f.magazineCycle.fill(0);
  f.magazinePageTime.fill(0);
  f.anyCaptures = 0;
  f.magazineYield.fill(kFirstYield);
}

// Another page memory holds the same subpage, waiting to be read.
bool HeldElsewhere(const Program& p, int c, const Capture& capture) {
  for (int d = 0; d < kDecoderPageMemories; ++d) {
    const FastMemory& other = p.fast.memories[d];
    Capture held;
    if (d != c && other.waiting && Owned(p, d) && DecodeControlRow(other.control, held) &&
        held.page == capture.page && held.subcode == capture.subcode)
      return true;
  }
  return false;
}

// A carousel is complete, and nobody need watch it for a while, once as
// many subpages as the tables count have been read. Without a count it is
// never known to be complete: a page memory watching it may have missed
// any of its subpages, round after round.
void CheckComplete(Program& p, uint16_t n) {
  FastPage& page = p.fast.pages[n];
  const uint8_t tabled = p.acquisition.SubpageCountTable[PageTableIndex(n)];
  if (tabled < 2 || tabled > 9) return;
  int read = 0;
  for (const auto& [subcode, sub] : page.subpages) read += sub.readAt != 0 ? 1 : 0;
  if (read < tabled) return;
  if (page.backToBack && !SubcodesToSeek(p, n, page).empty()) return;
  page.completeAt = Now(p);
  page.watchSince = 0;
  page.search = FastSearch{};
}

// Reads what page memory c holds into work image 0. A page memory read for
// the first time is read whole and must show the marks the program wrote,
// which proves a decoder answers; after that only the header text and the
// rows the chip writes are read, and CheckStation sees the header before
// the rows are read. False when the page is not to be filed.
bool ReadHeldPage(Program& p, int c) {
  FastCollectionState& f = p.fast;
  FastMemory& m = f.memories[c];
  PageImage& image = p.acquisition.WorkImages[0];
  const uint8_t memory = static_cast<uint8_t>(c);
  std::array<uint8_t, 10> control = m.control;
  control[8] |= kFoundMark;
  control[9] = kSearchingMark;
  if (!m.verified) {
    DecoderReadPage(p, memory);
    if (p.hardware.PageMemoryReadStatus[c] != 0 ||
        !std::equal(control.begin(), control.end(), image.begin() + kImageRow25)) {
      ++f.readsDiscarded;
      return false;
    }
    std::copy_n(image.begin(), m.headerStart.size(), m.headerStart.begin());
    std::copy_n(image.begin() + kImageRow24, m.row24.size(), m.row24.begin());
    m.verified = true;
    return CheckStation(p, c);
  }
  std::copy(m.headerStart.begin(), m.headerStart.end(), image.begin());
  if (!DecoderReadMemory(p, memory, 0, 8, kHeaderTextBytes, image.data() + 8)) {
    ++f.readsDiscarded;
    return false;
  }
  std::copy(control.begin(), control.end(), image.begin() + kImageRow25);
  if (!CheckStation(p, c)) return false;
  const bool extension_rows = (p.hardware.RegisterShadow[1] & kExtensionRows) != 0;
  const uint16_t rows = extension_rows ? kDisplayRowBytes + kRowBytes : kDisplayRowBytes;
  if (!DecoderReadMemory(p, memory, 1, 0, rows, image.data() + kRowBytes)) {
    ++f.readsDiscarded;
    return false;
  }
  if (!extension_rows) std::copy(m.row24.begin(), m.row24.end(), image.begin() + kImageRow24);
  return true;
}

// Reads the page page memory c holds, files it, and asks the page memory
// again.
void ReadAndFile(Program& p, int c) {
  FastCollectionState& f = p.fast;
  FastMemory& m = f.memories[c];
  m.waiting = false;
  const bool filed = ReadHeldPage(p, c);
  if (filed) {
    ++f.pagesRead;
    if (Now(p) - f.signalShownAt >= kSignalShownEvery) {
      f.signalShownAt = Now(p);
      ShowSignalState(p);
    }
  }
  // CheckStation may have switched the station and reset every request.
  FollowStation(p);
  Capture capture;
  if (filed && DecodeControlRow(m.control, capture)) {
    PageImage& image = p.acquisition.WorkImages[0];
    LearnKind(p, capture.page, capture.subcode != 0, f.pages[capture.page].history.TimeCoded());
    // The search marker names the page, as after a request for it alone.
    const std::string marker = "M" + std::to_string(c % 10) + " " + PageText(capture.page);
    std::copy(marker.begin(), marker.end(), image.begin() + 1);
    FastPage& page = f.pages[capture.page];
    if (page.firstSeen == 0) page.firstSeen = Now(p);
    const auto [entry, added] = page.subpages.try_emplace(capture.subcode);
    if (added) ++f.subpagesKnown;
    FastSubpage& sub = entry->second;
    sub.readAt = Now(p);
    if (sub.seenAt == 0) sub.seenAt = sub.readAt;
    FilePage(p, capture.page, capture.subcode);
    CheckComplete(p, capture.page);
  }
  if (Owned(p, c)) Rearm(p, c);
}

// Hands the page memories back when fast collection is off.
void ReleaseAll(Program& p) {
  for (int c = 0; c < kDecoderPageMemories; ++c) {
    FastMemory& m = p.fast.memories[c];
    if (!m.armed) continue;
    const bool ours = IsRecordMemory(c) && RecordIsOurs(p, c);
    m.armed = false;
    m.waiting = false;
    if (ours) {
      ResetRecord(p, c);
      ScheduleMemory(p, c);
    }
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

// Page memories another part of the program has asked for something else
// are no longer fast collection's; helpers free again are asked at once.
void TakeStock(Program& p) {
  FastCollectionState& f = p.fast;
  for (int c = 0; c < kDecoderPageMemories; ++c) {
    FastMemory& m = f.memories[c];
    if (m.armed && !Owned(p, c)) {
      // A page memory of the scan asked again for its own request (the
      // header scan does so) is fast collection's to ask again.
      const bool asked_again = IsRecordMemory(c) && RecordIsOurs(p, c);
      // Whatever the page memory holds now is someone else's.
      m.armed = false;
      m.waiting = false;
      m.verified = false;
      if (asked_again) Rearm(p, c);
    }
    if (!IsRecordMemory(c) && !m.armed && HelperFree(p, c)) Request(p, c, BestRole(p, c));
  }
}

// Looks at page memory c, armed and not holding a page to be read.
void LookAt(Program& p, int c) {
  FastCollectionState& f = p.fast;
  FastMemory& m = f.memories[c];
  if (m.restUntil != 0) {
    if (Now(p) >= m.restUntil) Request(p, c, m.role);
    return;
  }
  const uint8_t memory = static_cast<uint8_t>(c);
  if (!m.started) {
    uint8_t first = kNotBegun;
    if (!DecoderReadMemory(p, memory, 1, 0, 1, &first)) return;
    if (first == kNotBegun) {
      if (Now(p) >= m.patience) Missed(p, c);
      return;
    }
    m.started = true;
  }
  // The searching mark first: the request sets it, and the chip clears it
  // when it rewrites the control row at the end of the capture, perhaps
  // while the row is being read; the page memory holds from then on, and
  // the rest of the row is read after it.
  if (!DecoderReadMemory(p, memory, 25, 9, 1, m.control.data() + 9)) return;
  if (m.control[9] != 0 || !DecoderReadMemory(p, memory, 25, 0, 9, m.control.data())) {
    if (Now(p) >= m.patience) Missed(p, c);
    return;
  }
  Capture capture;
  if (!WrittenByChip(m.control) || !DecodeControlRow(m.control, capture) ||
      (m.role.magazine != 0 && MagazineOf(capture.page) != m.role.magazine)) {
    ++f.capturesSkipped;
    Rearm(p, c);
    return;
  }
  const uint8_t magazine = MagazineOf(capture.page);
  if (!f.magazineSeen[magazine]) {
    f.anyCaptures = 0;  // a magazine met for the first time
  } else if (m.role.magazine == 0 && f.anyCaptures < 0xFFFF) {
    ++f.anyCaptures;
  }
  const FastWorth worth = Worth(p, capture);
  f.magazineYield[magazine] =
      (1 - kYieldWeight) * f.magazineYield[magazine] + (worth >= kFastSubpage ? kYieldWeight : 0);

  if (m.role.page == 0 && m.role.magazine != 0) {
    uint64_t& page_time = f.magazinePageTime[magazine];
    const uint64_t took = Now(p) - m.armedAt;
    page_time = page_time == 0 ? took : (4 * page_time + took) / 5;
  }
  f.magazineSeen[magazine] = true;
  f.magazineMisses[magazine] = 0;
  Observe(p, capture);
  if (m.role.page != 0 && m.role.subcode < 0 && f.pages[capture.page].watchSince == 0) {
    // A page asked for by number has come: it is not looked for in vain.
    f.pages[capture.page].search = FastSearch{};
  }
  if (worth != kFastNotNeeded && !HeldElsewhere(p, c, capture)) {
    if (!m.verified) {
      // The marks the whole read must find again.
      const std::string marks = {static_cast<char>(m.control[8] | kFoundMark),
                                 static_cast<char>(kSearchingMark)};
      DecoderWriteText(p, memory, 25, 8, marks);
    }
    m.waiting = true;
    m.worth = worth;
    return;
  }
  ++f.capturesSkipped;
  CheckComplete(p, capture.page);
  if (m.role.page != 0 && m.role.subcode < 0 && f.pages[m.role.page].completeAt != 0) {
    Rearm(p, c);  // the watch is over
    return;
  }
  // Asked again for the same (a page watched, a magazine), unless another
  // page memory already waits for the next page of the magazine; Steer
  // looks at the role again. The page memory on any magazine pauses a
  // little first: the magazines take turns in a fixed order, and one asked
  // again at once would always take the same.
  bool ready_elsewhere = false;
  for (int d = 0; d < kDecoderPageMemories; ++d) {
    ready_elsewhere = ready_elsewhere || (d != c && Free(p, d) && !f.memories[d].started &&
                                          f.memories[d].role == m.role);
  }
  if (m.role.page == 0 && m.role.magazine != 0 && ready_elsewhere) {
    Rearm(p, c);
    return;
  }
  // Asked again at once, it would take the page after next, and round after
  // round the same pages would be the ones it never takes: half the time it
  // pauses for up to about a page first.
  // A page watched by number: a pause of up to the time it takes to come
  // again, so each of its subpages gets its turn.
  uint64_t longest = m.role.magazine == 0 || f.magazinePageTime[magazine] == 0
                         ? kLongestRest
                         : f.magazinePageTime[magazine];
  if (m.role.page != 0 && f.pages[m.role.page].repeat != 0) longest = f.pages[m.role.page].repeat;
  const uint64_t rest = NextRandom(f) % (2 * longest);
  if (m.role.subcode < 0 && rest < longest) {
    m.restUntil = Now(p) + rest + 1;
  } else {
    Request(p, c, m.role);
  }
}

// The page memory whose held page is read next: the most worth reading,
// the longest held among equals; -1 = none.
int NextToRead(const Program& p) {
  int pick = -1;
  for (int c = 0; c < kDecoderPageMemories; ++c) {
    const FastMemory& m = p.fast.memories[c];
    if (!m.waiting || !Owned(p, c)) continue;
    if (pick < 0) {
      pick = c;
      continue;
    }
    const FastMemory& best = p.fast.memories[pick];
    if (m.worth > best.worth || (m.worth == best.worth && m.armedAt < best.armedAt)) pick = c;
  }
  return pick;
}

}  // namespace

bool FastCollectionOwns(const Program& p, int c) { return RecordIsOurs(p, c); }

void FastCollectionArm(Program& p, int c) {
  PageMemoryRecord& r = p.acquisition.records[c];
  const FastRole role = BestRole(p, c);
  const PageNumber label = Label(role.magazine);
  p.hardware.PageMemoryReadStatus[c] = 0;
  Request(p, c, role);
  r.requestedPage = label;
  r.expectedCount = 1;
  r.lastSubpage = 0;
  r.received.fill(0);
  r.idle = false;
  r.startTime = ClockSeconds(p);
  r.timeLimit = p.settings.OtherPageTimeLimit;
  WriteText(p, static_cast<uint16_t>(20 + 4 * c), 25, 3, kStatusGreen, label);
}

void FastCollectionEarlyArm(Program& p, uint8_t memory) {
  if (!p.settings.FastCollection || memory < kAcquisitionMemories) return;
  // The page memories of the scan are not known yet; the helper of page
  // memory 0 only collects when page memory 0 does.
  if (memory == kAcquisitionMemories && !p.settings.AcquireInPageMemory0) return;
  p.fast.memories[memory].verified = false;
  Request(p, memory, FastRole{});
}

bool FastCollectionPoll(Program& p) {
  FastCollectionState& f = p.fast;
  if (!p.settings.FastCollection) {
    ReleaseAll(p);
    return false;
  }
  if (p.hardware.DecoderMissing) return false;
  ++f.pass;
  FollowStation(p);
  TakeStock(p);
  GiveWayToUser(p);
  for (int c = 0; c < kDecoderPageMemories; ++c) {
    if (Free(p, c)) LookAt(p, c);
  }
  Steer(p);
  const int c = NextToRead(p);
  if (c < 0) return false;
  Capture capture;
  if (!DecodeControlRow(f.memories[c].control, capture) || Worth(p, capture) == kFastNotNeeded) {
    Rearm(p, c);  // read from another page memory meanwhile
    return false;
  }
  ReadAndFile(p, c);
  return true;
}

}  // namespace miralux
