// State of the acquisition subsystem, one member of Program: the records of
// the four page memories, the page images and stores, the page tables, the
// poll and TOP state, the request queue and the station and signal watch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "program/acquisition/time_coded_pages.h"
#include "program/driver/page_number.h"

namespace miralux {

// One page as copied out of a decoder page memory: rows 0..23 and row 24 of
// 40 bytes, then the 10 control bytes of row 25.
constexpr int kPageImageSize = 1010;
using PageImage = std::array<uint8_t, kPageImageSize>;

static_assert(sizeof(PageImage) == kPageImageSize);

// Byte offsets inside a PageImage.
constexpr int kImageRow24 = 960;
constexpr int kImageRow25 = 1000;

// Page memories 0..3 are used for acquisition.
constexpr int kAcquisitionMemories = 4;
// The records hold this many received flags, so no store may have more slots.
constexpr uint16_t kMaxSubpageCapacity = 60;

// Page tables have one entry per page value 0x100..0x8FF.
constexpr uint16_t kFirstPageValue = 0x100;
constexpr uint16_t kLastPageValue = 0x8FF;
constexpr int kPageTableSize = 2048;

// Page kinds the program itself assigns when it learns from reception.
constexpr uint8_t kKindNotTransmitted = 0;
constexpr uint8_t kKindSinglePage = 8;
constexpr uint8_t kKindMultiPage = 10;
constexpr uint8_t kKindUnknown = 0xFF;

// Bookkeeping for one page memory.
struct PageMemoryRecord {
  // Page last requested here; kept after the request ends.
  PageNumber requestedPage;
  // Subpages the request expects; SubpageCapacity = not known.
  uint16_t expectedCount = 0;
  // Subpage number of the last subpage received, 0 = none.
  uint16_t lastSubpage = 0;
  // received[s] for subpage s = 1..60 (element 0 is unused).
  std::array<uint8_t, kMaxSubpageCapacity + 1> received{};
  bool idle = true;
  // Takes part in the background scan and the BTT refresh.
  bool scanEnabled = false;
  // ClockSeconds when the request started or its last new subpage arrived.
  uint32_t startTime = 0;
  uint32_t timeLimit = 0;

  // The subpages of this request, store slot by store slot in order of
  // arrival: the subcode each slot holds (13 bits, as sent) and how many
  // slots are used. received[slot + 1] is set for every used slot.
  std::array<uint16_t, kMaxSubpageCapacity> slotSubcode{};
  uint16_t slotsUsed = 0;
  // The first subpage of the request and when it came.
  int32_t firstSubcode = -1;
  uint32_t firstTime = 0;
  // Arrivals counted; the arrival each slot's subpage last came with, and
  // the last arrival whose subpage differed from the one before: a subpage
  // that comes again after another one shows the carousel has gone round.
  uint16_t arrivals = 0;
  uint16_t lastChange = 0;
  std::array<uint16_t, kMaxSubpageCapacity> slotArrival{};
  // Two different subpages within half a second: the carousel is sent back
  // to back, and a page memory that holds one subpage misses the next.
  bool backToBack = false;
  int32_t lastSubcode = -1;
  uint32_t lastTick = 0;  // BIOS tick count of the last arrival
  // Subpages asked for one by one once the carousel has gone round, by a
  // helper page memory armed for exactly that subcode (armedSubcode, -1 =
  // none) while the page memory itself goes on taking any.
  std::array<uint16_t, 8> missing{};
  uint8_t missingCount = 0;
  uint8_t missingNext = 0;
  bool missingSought = false;
  bool searchOn = false;   // also asks for the one after the highest found
  uint32_t seekLimit = 0;  // seconds each subpage asked for may take
  int32_t armedSubcode = -1;
  // One look for the subpage after the only one seen so far.
  bool probed = false;
  bool probing = false;
  // The helper page memory looks for armedSubcode since seekStart.
  bool seeking = false;
  uint32_t seekStart = 0;
  uint32_t lastTime = 0;   // ClockSeconds of the last arrival
  uint32_t freshTime = 0;  // ClockSeconds of the last new subpage
  // Subpages were given up on (asked for and not come, or the time limit
  // ran out): the page file keeps its older copies of them.
  bool gaveUp = false;
  // The subcodes this request has seen: versions of a page whose subcode
  // is the time of its last change replace one another in one slot.
  SubcodeHistory history;
  bool timeCoded = false;
};

// Flags of one page in the background scan lists.
struct ScanListEntry {
  uint8_t wanted = 0;  // still to be fetched
  uint8_t taken = 0;   // fetched or being fetched in this search round
};

// Index of the scan lists in RoundCount (and the list number - 1).
enum ScanListKind : int { kSingleList = 0, kMultiList = 1 };

// A store of page images: one zero-filled block of the emulated heap holding
// `size()` slots (SubpageCapacity); empty before the stores are allocated.
class PageStore {
 public:
  PageStore() = default;
  PageStore(PageImage* slots, uint16_t count) : slots_(slots), count_(count) {}
  PageImage& operator[](size_t slot) { return slots_[slot]; }
  const PageImage& operator[](size_t slot) const { return slots_[slot]; }
  uint16_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  PageImage* data() { return slots_; }
  const PageImage* data() const { return slots_; }
  PageImage* begin() { return slots_; }
  PageImage* end() { return slots_ + count_; }

 private:
  PageImage* slots_ = nullptr;
  uint16_t count_ = 0;
};

using PageTable = std::array<uint8_t, kPageTableSize>;
using ScanList = std::array<ScanListEntry, kPageTableSize>;

// Index of page value n (0x100..0x8FF) in the page tables.
constexpr int PageTableIndex(uint16_t n) { return n - kFirstPageValue; }

// One title of the TOP additional information tables; also the record of the
// title list file: length byte 3, page number, space, 12 title characters,
// space, mark digit.
constexpr int kTitleEntrySize = 19;
constexpr int kTitleEntryCount = 220;
constexpr int kAitPageCount = 5;
using TitleEntry = std::array<uint8_t, kTitleEntrySize>;

struct AcquisitionState {
  // ---- Page memories and stores ----------------------------------------------
  std::array<PageMemoryRecord, kAcquisitionMemories> records{};
  // Number of slots of every store (2..60).
  uint16_t SubpageCapacity = 24;
  // Image 0 receives every page read; 1..3 are scratch space for printing.
  // Heap block of 4 images; empty before AcquisitionInit with stores.
  PageStore WorkImages;
  // Slot s holds subpage s + 1; a page without subpage number is in slot 0.
  std::array<PageStore, kAcquisitionMemories> MemoryStore;
  PageStore SubpageStore;  // subpages of CurrentPage
  PageStore CompareStore;  // saved page file for comparison

  // ---- Page tables, indexed by PageTableIndex -----------------------------------
  PageTable PageTypeTable{};
  PageTable SubpageCountTable{};
  ScanList SingleList{};
  ScanList MultiList{};
  PageTable StationPageList{};
  PageTable UnchangedTable{};
  // 1 = the page's subcode was seen to be the time of its last change: it
  // has one subpage, whatever time it carries.
  PageTable TimeCodedTable{};

  // ---- Current station settings ------------------------------------------------
  bool ListThenAll = true;
  bool UseStationList = false;
  bool HexPages = false;
  bool RunHeaderScan = false;
  uint16_t HeaderScanSeconds = 40;
  bool HeaderScanDone = false;

  // ---- Poll ------------------------------------------------------------------
  // A page number = not yet given to a page memory; "---" = being collected
  // by ServingMemory; empty = nothing pending.
  PageNumber PendingPage;
  uint8_t ServingMemory = 0xFF;
  uint16_t PollStart = 0;
  std::array<uint16_t, kAcquisitionMemories> ScanPosition{};
  std::array<uint16_t, 2> RoundCount{};
  uint32_t LastBttRequest = 0;
  bool BttDue = true;
  bool BttAutoRefresh = true;
  bool ScanQuestionOpen = false;

  // ---- TOP tables ------------------------------------------------------------
  PageNumber BttPage = "1F0";
  PageNumber MptPage = "   ";
  // AitPages[1..5]; element 0 is unused.
  std::array<PageNumber, kAitPageCount + 1> AitPages{"", "   ", "   ", "   ", "   ", "   "};
  bool BttReceived = false;
  // TitleEntries[1..220]; element 0 is unused.
  std::array<TitleEntry, kTitleEntryCount + 1> TitleEntries{};

  // ---- Request queue ---------------------------------------------------------
  std::vector<PageNumber> QueuedPages;  // at most 255, in request order
  bool QueueScreenShown = false;

  // ---- Station and signal watch ------------------------------------------------
  std::string CurrentStation;  // up to 6 characters, empty = not known
  uint16_t StationNameLength = 0;
  uint16_t StationNameColumn = 0;  // 1-based in header bytes 8..21
  std::string LastHeaderName;
  uint16_t UnknownHeaderCount = 0;
  bool StationQuestionOpen = false;
  std::string LastClockText;
  uint32_t ClockChangeTime = 0;
  uint16_t AlarmWindow = 0;  // WindowHandle of the no-signal box, 0 = closed
  bool AlarmActive = false;
  // The clock area of the display memory as last read, raw: any change
  // shows that headers come, whatever the clock looks like.
  std::string LastClockBytes;
  // CurrentStation was named after the header, not found in the table.
  bool StationFromHeader = false;
  // A page memory read back without the marks the program wrote: shown once.
  bool ReadErrorReported = false;
  // ClockSeconds when a page last came into any page memory.
  uint32_t LastArrivalTime = 0;
};

}  // namespace miralux
