#include "program/acquisition/header_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"
#include "program/hardware/decoder.h"
#include "program/hardware/i2c_bus.h"
#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr uint8_t kWrite = 0x22;
constexpr uint8_t kRead = 0x23;
constexpr uint8_t kSeenMark = 0x10;
constexpr uint8_t kSearchingMark = 0x20;
// The chip's page memories: one watches each magazine during the scan.
constexpr int kChipMemories = 8;
// A time-filling header's page: ends pages, is never captured.
const PageNumber kNeverCaptured = "8FF";

bool IsPageNumberWord(const std::string& word) {
  const std::string w =
      (!word.empty() && (word[0] == 'P' || word[0] == 'p')) ? word.substr(1) : word;
  return w.size() == 3 && w[0] >= '1' && w[0] <= '8' &&
         std::isxdigit(static_cast<unsigned char>(w[1])) &&
         std::isxdigit(static_cast<unsigned char>(w[2]));
}

// Whether `text` (the 32 header characters) names the current station, when
// one is known.
bool StationNamed(const Program& p, const std::string& text) {
  const std::string& station = p.acquisition.CurrentStation;
  return station.empty() || text.substr(0, 24).find(station) != std::string::npos;
}

// Whether `text` (the 32 header characters) is the header of page n of the
// current station: its name stands in it (when one is known), and a page
// number it shows is n's. Noise makes headers of pages that do not exist;
// their text is not the station's.
bool HeaderOfStation(const Program& p, const std::string& text, uint16_t n) {
  if (!StationNamed(p, text)) return false;
  bool numbered = false;
  std::string word;
  const std::string page = PageText(n);
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c != ' ') {
      word.push_back(c);
      continue;
    }
    if (IsPageNumberWord(word)) {
      if (word.substr(word.size() - 3) == page) return true;
      numbered = true;
    }
    word.clear();
  }
  return !numbered;
}

// One page memory watching the headers of one magazine. It captures every
// page of its magazine, and the chip rewrites its control row each time a
// page ends, so a watch looked at more often than its magazine sends headers
// sees every page, also one that always follows another directly. The
// header text in the page memory is that of the page whose capture runs:
// in parallel mode the page after the one the control row names, in serial
// mode mostly the same. The text read at the last look is kept to be held
// against the next page number.
//
// A page whose successor is short and followed at once by the next header
// (in the same field) ends and is overwritten before any look: the page
// memories of magazines that send nothing become spares that take the next
// header of any magazine at random moments and hold it, header text and
// page number together.
struct Watch {
  int memory = 0;
  std::string last_text;
  uint32_t last_page_tick = 0;  // BIOS tick count when a page last ended
  bool spare = false;
  // A spare holding what it read, to be asked again at rearm_tick.
  bool waiting = false;
  uint32_t armed_tick = 0;
  uint32_t rearm_tick = 0;
};

// After this many BIOS ticks (about two seconds) a magazine that has sent
// nothing for about a second gives its page memory over as a spare.
constexpr uint32_t kSettleTicks = 36;
constexpr uint32_t kQuietTicks = 18;

struct ScanState {
  std::array<Watch, kChipMemories> watches;
  uint32_t random = 0x2545F491u;
  uint32_t start_tick = 0;
};

uint32_t NextRandom(ScanState& scan) {
  scan.random ^= scan.random << 13;
  scan.random ^= scan.random >> 17;
  scan.random ^= scan.random << 5;
  return scan.random;
}

void ArmWatch(Program& p, const Watch& watch) {
  const char magazine = static_cast<char>('1' + watch.memory);
  DecoderRequestPage(p, static_cast<uint8_t>(watch.memory), PageNumber(1, magazine) + "**", "****");
}

void ArmSpare(Program& p, Watch& watch) {
  DecoderRequestPage(p, static_cast<uint8_t>(watch.memory), "***",
                     std::string("***") + static_cast<char>('*' | 0x80));
  watch.armed_tick = p.machine.BiosTickCount();
  watch.waiting = false;
}

std::string HeaderText(const uint8_t* bytes) {
  std::string text;
  for (int i = 0; i < 32; ++i) {
    const char ch = static_cast<char>(bytes[i] & 0x7F);
    text.push_back(ch < ' ' ? ' ' : ch);
  }
  return text;
}

// The page a control row names, with its subpage number; false for a digit
// the chip could not read, marks where the chip writes none, and the TOP
// pages 1F0..1FF.
bool PageOfControlRow(const uint8_t* c, uint16_t* n, uint32_t* s) {
  // The chip writes only bits 0..4 of these bytes, bit 4 where it could not
  // read a digit.
  for (int i = 0; i <= 7; ++i) {
    if ((c[i] & 0xE0) || (i <= 5 && (c[i] & kSeenMark))) return false;
  }
  if (c[1] == 0x0F && (c[8] & 7) == 1) return false;
  *n = static_cast<uint16_t>(c[0] + 16 * c[1] + 256 * (c[8] & 7));
  if (*n < kFirstPageValue) *n += 0x800;  // magazine 0 stands for 8
  *s = c[2] + 10 * (c[3] & 7) + 100 * c[4] + 1000 * (c[5] & 3);
  return true;
}

void RecordPage(Program& p, uint16_t n, uint32_t s) {
  uint8_t& kind = p.acquisition.PageTypeTable[PageTableIndex(n)];
  // A page seen with a subpage number keeps it when seen without one.
  if (s != 0 || kind != kKindMultiPage) kind = s != 0 ? kKindMultiPage : kKindSinglePage;
}

// Looks at a magazine's page memory once; records the page whose end its
// control row shows, if that is new. Every failed transfer just ends this
// look.
void LookAtMagazine(Program& p, Watch& watch) {
  const uint8_t m = static_cast<uint8_t>(watch.memory);
  uint8_t pointer8[4] = {8, m, 25, 8};
  uint8_t marks[2] = {};
  if (!I2cWrite(p, kWrite, 4, pointer8) || !I2cRead(p, kRead, 2, marks)) return;
  // Nothing ended since the request, or since the last look.
  if ((marks[1] & kSearchingMark) || (marks[0] & kSeenMark)) return;
  // Marked seen first: a page that ends meanwhile clears the mark again,
  // and the row read after it must still carry it.
  const uint8_t seen = static_cast<uint8_t>(marks[0] | kSeenMark);
  uint8_t mark[5] = {8, m, 25, 8, seen};
  if (!I2cWrite(p, kWrite, 5, mark)) return;
  uint8_t pointer25[4] = {8, m, 25, 0};
  uint8_t c[9] = {};
  if (!I2cWrite(p, kWrite, 4, pointer25) || !I2cRead(p, kRead, 9, c)) return;
  if (c[8] != seen) return;
  uint8_t pointer0[4] = {8, m, 0, 8};
  uint8_t bytes[32] = {};
  if (!I2cWrite(p, kWrite, 4, pointer0) || !I2cRead(p, kRead, 32, bytes)) return;
  const std::string text = HeaderText(bytes);
  const std::string before = watch.last_text;
  watch.last_text = text;
  watch.last_page_tick = p.machine.BiosTickCount();

  uint16_t n = 0;
  uint32_t s = 0;
  if (!PageOfControlRow(c, &n, &s)) return;
  // Noise makes headers of pages the station does not have: the header
  // that named the page must be the station's and name this page.
  if (!HeaderOfStation(p, before, n) && !HeaderOfStation(p, text, n)) return;
  RecordPage(p, n, s);
}

// Looks at a spare once: records the header it holds and asks it again,
// now at once, now a little later, so it takes headers at other moments of
// the service each time. False when it only waits.
bool LookAtSpare(Program& p, Watch& watch, ScanState& scan) {
  const uint32_t tick = p.machine.BiosTickCount();
  if (watch.waiting) {
    if (tick - watch.rearm_tick >= 0x80000000u) return false;
    ArmSpare(p, watch);
    return true;
  }
  const uint8_t m = static_cast<uint8_t>(watch.memory);
  uint8_t pointer25[4] = {8, m, 25, 0};
  uint8_t c[10] = {};
  if (!I2cWrite(p, kWrite, 4, pointer25) || !I2cRead(p, kRead, 10, c)) return true;
  if ((c[9] & kSearchingMark) || (c[8] & kSeenMark)) return true;  // nothing held yet
  // The capture may have ended while the row was read: only a row that
  // reads the same twice is one header's.
  uint8_t again[10] = {};
  if (!I2cWrite(p, kWrite, 4, pointer25) || !I2cRead(p, kRead, 10, again)) return true;
  if (!std::equal(c, c + 10, again)) return true;
  uint8_t pointer0[4] = {8, m, 0, 8};
  uint8_t bytes[32] = {};
  if (!I2cWrite(p, kWrite, 4, pointer0) || !I2cRead(p, kRead, 32, bytes)) return true;
  const uint32_t took = tick - watch.armed_tick;
  watch.waiting = true;
  const uint32_t r = NextRandom(scan);
  watch.rearm_tick = tick + ((r & 1) ? (r >> 1) % (took + 1) : 0);

  uint16_t n = 0;
  uint32_t s = 0;
  if (!PageOfControlRow(c, &n, &s) || !HeaderOfStation(p, HeaderText(bytes), n)) return true;
  RecordPage(p, n, s);
  if ((n >> 8 & 7) == ((watch.memory + 1) & 7)) {
    // Its own magazine sends again: back to watching it.
    watch.spare = false;
    watch.waiting = false;
    watch.last_page_tick = tick;
    ArmWatch(p, watch);
  }
  return true;
}

// One round over the page memories, in an order that changes, so a page
// memory is not always looked at at the same moment of a service that
// repeats itself.
void ScanRound(Program& p, ScanState& scan) {
  const uint32_t tick = p.machine.BiosTickCount();
  const bool settled = tick - scan.start_tick > kSettleTicks;
  const int first = static_cast<int>(NextRandom(scan) % kChipMemories);
  bool looked = false;
  for (int i = 0; i < kChipMemories; ++i) {
    Watch& watch = scan.watches[(first + i) % kChipMemories];
    if (!watch.spare && settled && tick - watch.last_page_tick > kQuietTicks) {
      watch.spare = true;
      ArmSpare(p, watch);
    }
    if (watch.spare) {
      looked = LookAtSpare(p, watch, scan) || looked;
    } else {
      LookAtMagazine(p, watch);
      looked = true;
    }
  }
  // Every page memory waits for the clock: the time goes by as the host's.
  if (!looked) p.machine.ReleaseTimeSlice();
}

void MarkHexPagesUnknown(Program& p) {
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    if ((n & 0x0F) > 9 || ((n >> 4) & 0x0F) > 9) {
      p.acquisition.PageTypeTable[PageTableIndex(n)] = kKindUnknown;
    }
  }
}

std::string RightAligned(unsigned value, size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

void HeaderScan(Program& p, uint16_t seconds) {
  AcquisitionState& a = p.acquisition;
  if (!a.BttReceived) {
    // Without a BTT only the pages seen in the scan are to exist.
    for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
      a.PageTypeTable[PageTableIndex(n)] = kKindNotTransmitted;
    }
  }
  for (int m = 0; m < kAcquisitionMemories; ++m) WriteText(p, 20 + 4 * m, 25, 3, 4, "---");
  ScanState scan;
  scan.start_tick = p.machine.BiosTickCount();
  for (int m = 0; m < kChipMemories; ++m) {
    scan.watches[m].memory = m;
    scan.watches[m].last_page_tick = scan.start_tick;
    ArmWatch(p, scan.watches[m]);
  }
  WindowHandle w = OpenWindow(p, 45, 10, 33, 5, 15, 3, 2, 2);
  WriteCenteredInWindow(p, w, 2, MenuText(p, a.BttReceived ? 217 : 218));
  uint32_t start = ClockSeconds(p);
  WriteFrameText(p, w, 4, MenuText(p, 323) + " : " + RightAligned(seconds, 3) + " sec");
  for (;;) {
    int32_t elapsed = static_cast<int32_t>(ClockSeconds(p) - start);
    if (elapsed < 0) {
      start = ClockSeconds(p);  // midnight: the scan goes on
    } else if (elapsed > seconds) {
      break;
    }
    ScanRound(p, scan);
  }
  CloseWindow(p, w);
  if (a.HexPages) MarkHexPagesUnknown(p);
  a.BttReceived = true;
  // Every page memory back on its own request, scanning or not: a busy one
  // on its page, an idle one (and those the program does not use) on a page
  // that is never captured.
  for (int m = 0; m < kChipMemories; ++m) {
    if (m >= kAcquisitionMemories || a.records[m].idle) {
      DecoderRequestPage(p, static_cast<uint8_t>(m), kNeverCaptured, "****");
      continue;
    }
    PageMemoryRecord& r = a.records[m];
    if (r.idle) {
      DecoderRequestPage(p, static_cast<uint8_t>(m), kNeverCaptured, "****");
      continue;
    }
    ArmRequest(p, m);
    r.startTime = ClockSeconds(p);
    r.lastSubpage = 0;
  }
  ClassifyPageTypes(p);
  EndRequestsNotTransmitted(p);
  ShowMemoryPages(p);
  FlushKeys(p);
}

}  // namespace miralux
