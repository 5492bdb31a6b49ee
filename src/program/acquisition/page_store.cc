#include "program/acquisition/page_store.h"

#include <string>

#include "program/driver/clock_seconds.h"
#include "program/files/station_table.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux {

namespace {

constexpr uint8_t kStatusGreen = 2;
constexpr uint8_t kStatusRed = 4;

ScanList& List(Program& p, ScanListKind list) {
  return list == kSingleList ? p.acquisition.SingleList : p.acquisition.MultiList;
}

bool HasHexDigit(uint16_t n) { return (n & 0x0F) > 9 || ((n >> 4) & 0x0F) > 9; }

}  // namespace

bool IsSinglePageKind(uint8_t kind) {
  switch (kind) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 8:
    case 9:
      return true;
    default:
      return false;
  }
}

bool IsMultiPageKind(uint8_t kind) {
  switch (kind) {
    case 3:
    case 5:
    case 7:
    case 10:
    case 11:
    case kKindUnknown:
      return true;
    default:
      return false;
  }
}

uint16_t SubcodeOf(const PageImage& image) {
  const uint8_t* row25 = image.data() + kImageRow25;
  return static_cast<uint16_t>((row25[2] & 0x0F) | ((row25[3] & 0x07) << 4) |
                               ((row25[4] & 0x0F) << 7) | ((row25[5] & 0x03) << 11));
}

uint16_t SubpageNumber(const Program& p, const PageImage& image) {
  const uint8_t* row25 = image.data() + kImageRow25;
  uint32_t s = (row25[2] & 0x0F) + 10 * (row25[3] & 0x07) + 100 * (row25[4] & 0x0F) +
               1000 * (row25[5] & 0x03);
  uint16_t capacity = p.acquisition.SubpageCapacity;
  return s >= capacity ? capacity : static_cast<uint16_t>(s);
}

ScanListEntry& ListEntry(Program& p, ScanListKind list, uint16_t n) {
  return List(p, list)[PageTableIndex(n)];
}

void ResetRecord(Program& p, int m) {
  PageMemoryRecord& r = p.acquisition.records[m];
  r.expectedCount = p.acquisition.SubpageCapacity;
  r.lastSubpage = 0;
  r.received.fill(0);
  r.idle = true;
  r.startTime = 0;
  r.slotsUsed = 0;
  r.firstSubcode = -1;
  r.firstTime = 0;
  r.arrivals = 0;
  r.lastChange = 0;
  r.backToBack = false;
  r.lastSubcode = -1;
  r.lastTick = 0;
  r.missingCount = 0;
  r.missingNext = 0;
  r.missingSought = false;
  r.searchOn = false;
  r.seekLimit = 0;
  r.armedSubcode = -1;
  r.probed = false;
  r.probing = false;
  r.seeking = false;
  r.seekStart = 0;
  r.lastTime = 0;
  r.freshTime = 0;
  r.gaveUp = false;
  r.history = SubcodeHistory{};
  r.timeCoded = false;
}

namespace {

void RequestHeld(Program& p, int memory, const PageNumber& page, int subcode) {
  std::string digits = "****";
  if (subcode >= 0) {
    static const char kHex[] = "0123456789ABCDEF";
    digits = {kHex[(subcode >> 11) & 0x3], kHex[(subcode >> 7) & 0xF], kHex[(subcode >> 4) & 0x7],
              kHex[subcode & 0xF]};
  }
  // Bit 7 of the last subcode character: capture once and hold.
  digits[3] = static_cast<char>(static_cast<uint8_t>(digits[3]) | 0x80);
  DecoderRequestPage(p, static_cast<uint8_t>(memory), page, digits);
}

}  // namespace

void ArmRequest(Program& p, int m) {
  RequestHeld(p, m, p.acquisition.records[m].requestedPage, -1);
}

int HelperMemory(int m) { return m + kAcquisitionMemories; }

void ArmHelper(Program& p, int m) {
  const PageMemoryRecord& r = p.acquisition.records[m];
  RequestHeld(p, HelperMemory(m), r.requestedPage, r.armedSubcode);
}

int BttMemory(const Program& p) {
  const auto& records = p.acquisition.records;
  const uint16_t wanted = p.settings.BttPageMemory;
  if (wanted < kAcquisitionMemories && records[wanted].scanEnabled) return wanted;
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    if (records[m].scanEnabled) return m;
  }
  return -1;
}

void ReleaseRequest(Program& p, int m) {
  PageMemoryRecord& r = p.acquisition.records[m];
  uint16_t n = PageValue(r.requestedPage);
  if (r.scanEnabled && n >= kFirstPageValue && n <= kLastPageValue) {
    if (ListEntry(p, kSingleList, n).wanted) {
      ListEntry(p, kSingleList, n).taken = 0;
    } else if (ListEntry(p, kMultiList, n).wanted) {
      ListEntry(p, kMultiList, n).taken = 0;
    }
  }
  ResetRecord(p, m);
}

void SetScanEnabled(Program& p, int m, bool flag) {
  ReleaseRequest(p, m);
  p.acquisition.records[m].scanEnabled = flag;
  p.acquisition.records[m].idle = true;
}

void ResetAllRecords(Program& p, bool keepScanEnabled) {
  AcquisitionState& a = p.acquisition;
  const uint16_t step = p.settings.ScanStep;
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    ResetRecord(p, m);
    a.records[m].requestedPage.clear();
    if (!keepScanEnabled) a.records[m].scanEnabled = false;
    a.ScanPosition[m] = static_cast<uint16_t>((step - step / (m + 1)) % kPageTableSize);
  }
  a.PollStart = 0;
  a.ServingMemory = 0xFF;
  a.PendingPage.clear();
  a.RoundCount = {0, 0};
}

void ClassifyPageTypes(Program& p) {
  AcquisitionState& a = p.acquisition;
  for (int i = 0; i < kPageTableSize; ++i) {
    uint8_t kind = a.PageTypeTable[i];
    a.SingleList[i].wanted = IsSinglePageKind(kind);
    a.MultiList[i].wanted = IsMultiPageKind(kind);
  }
}

void ClearTakenMarks(Program& p, ScanListKind list) {
  for (ScanListEntry& e : List(p, list)) e.taken = 0;
}

void FillStationPageList(Program& p, uint8_t value) { p.acquisition.StationPageList.fill(value); }

void ClearUnchangedTable(Program& p) { p.acquisition.UnchangedTable.fill(0); }

void InitPageTables(Program& p) {
  AcquisitionState& a = p.acquisition;
  a.SubpageCountTable.fill(0xFF);
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    a.PageTypeTable[PageTableIndex(n)] = HasHexDigit(n) ? kKindNotTransmitted : kKindUnknown;
  }
  for (int e = 1; e <= kTitleEntryCount; ++e) {
    a.TitleEntries[e].fill(' ');
    a.TitleEntries[e][0] = 3;
  }
  a.BttPage = "1F0";
  a.MptPage = "   ";
  for (int k = 1; k <= kAitPageCount; ++k) a.AitPages[k] = "   ";
  bool loaded = false;
  StationListLoad(p, a.CurrentStation, a.UseStationList, loaded, a.StationPageList);
  a.BttReceived = false;
  a.BttDue = true;
  a.BttAutoRefresh = true;
  a.HexPages = false;
  ClassifyPageTypes(p);
  ClearTakenMarks(p, kSingleList);
  ClearTakenMarks(p, kMultiList);
  ClearUnchangedTable(p);
  a.TimeCodedTable.fill(0);
}

void ResetStationSettings(Program& p) {
  AcquisitionState& a = p.acquisition;
  a.ListThenAll = true;
  a.UseStationList = false;
  a.HexPages = false;
  a.RunHeaderScan = false;
  a.HeaderScanSeconds = 40;
  a.HeaderScanDone = false;
}

void StartRequest(Program& p, int m, const PageNumber& page, uint16_t count) {
  AcquisitionState& a = p.acquisition;
  for (int i = 0; i < kAcquisitionMemories; ++i) {
    if (a.records[i].requestedPage == page) {
      m = i;
      break;
    }
  }
  PageMemoryRecord& r = a.records[m];
  if (r.idle || !r.scanEnabled) {
    p.hardware.PageMemoryReadStatus[m] = 0;
    // A new request starts from nothing, also when it replaces a running one.
    ResetRecord(p, m);
    r.requestedPage = page;
    ArmRequest(p, m);
    r.expectedCount = (count >= 1 && count <= a.SubpageCapacity) ? count : a.SubpageCapacity;
    r.startTime = ClockSeconds(p);
    r.idle = false;
    if (page < "100") {
      r.timeLimit = p.settings.OtherPageTimeLimit;
    } else if (r.expectedCount > 1) {
      r.timeLimit = p.settings.SubpageTimeLimit;
    } else {
      r.timeLimit = p.settings.SinglePageTimeLimit;
    }
  }
  WriteText(p, 20 + 4 * m, 25, 3, kStatusGreen, r.requestedPage);
}

uint16_t ExpectedSubpages(const Program& p, const PageNumber& page) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (page.size() != 3 || page[0] < '1' || page[0] > '8' || !hex(page[1]) || !hex(page[2])) {
    return 0;
  }
  uint16_t n = PageValue(page);
  if (n == kLastPageValue) return 0;
  const AcquisitionState& a = p.acquisition;
  uint8_t kind = a.PageTypeTable[PageTableIndex(n)];
  if (IsSinglePageKind(kind)) return 1;
  if (kind == kKindNotTransmitted) return 0;
  uint8_t c = a.SubpageCountTable[PageTableIndex(n)];
  return (c >= 1 && c <= 9) ? c : a.SubpageCapacity;
}

void ShowMemoryPages(Program& p) {
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    const PageMemoryRecord& r = p.acquisition.records[m];
    if (r.scanEnabled) {
      WriteText(p, 20 + 4 * m, 25, 3, kStatusGreen, r.requestedPage);
    } else {
      WriteText(p, 20 + 4 * m, 25, 3, kStatusRed, "---");
    }
  }
}

bool IsTopTablePage(const AcquisitionState& a, const PageNumber& page) {
  if (page.size() != 3) return false;
  if (page == a.BttPage || page == a.MptPage) return true;
  for (int k = 1; k <= kAitPageCount; ++k) {
    if (page == a.AitPages[k]) return true;
  }
  return false;
}

void EndRequestsNotTransmitted(Program& p) {
  AcquisitionState& a = p.acquisition;
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    PageMemoryRecord& r = a.records[m];
    const uint16_t n = PageValue(r.requestedPage);
    if (r.idle || !r.scanEnabled || m == a.ServingMemory) continue;
    if (n < kFirstPageValue || n > kLastPageValue) continue;
    if (IsTopTablePage(a, r.requestedPage) || r.requestedPage == p.driver.CurrentPage) continue;
    if (a.PageTypeTable[PageTableIndex(n)] != kKindNotTransmitted) continue;
    ResetRecord(p, m);  // idle: the next pass gives it another page
  }
}

}  // namespace miralux
