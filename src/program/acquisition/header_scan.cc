#include "program/acquisition/header_scan.h"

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
constexpr uint8_t kRowSentinel = 0x20;

// Looks at the header now in page memory 1 once; records its page when it is
// new. Every failed transfer just ends this look.
//
// Headers replace each other in the page memory while the program reads, so
// a read of the control row could mix two of them, and marking it by writing
// back a magazine read earlier could label one header with another's
// magazine: pages that were never sent would be recorded. The chip clears
// column 9 whenever it rewrites the row, so a sentinel set there first proves
// that the nine bytes read afterwards belong to one header.
void LookAtHeader(Program& p) {
  uint8_t sentinel[5] = {8, 1, 25, 9, kRowSentinel};
  if (!I2cWrite(p, kWrite, 5, sentinel)) return;
  uint8_t pointer0[4] = {8, 1, 25, 0};
  uint8_t c[10] = {};
  if (!I2cWrite(p, kWrite, 4, pointer0) || !I2cRead(p, kRead, 10, c)) return;
  if (c[9] != kRowSentinel) return;  // a new header came in meanwhile
  if (c[8] & kSeenMark) return;      // this header was seen already
  // Mark it seen. A header arriving just now gets the mark too and is
  // missed this once; it comes again.
  uint8_t mark[5] = {8, 1, 25, 8, static_cast<uint8_t>(c[8] | kSeenMark)};
  if (!I2cWrite(p, kWrite, 5, mark)) return;
  for (int i = 0; i <= 4; ++i) {
    if (c[i] & kSeenMark) return;
  }
  // The chip writes only bits 0..4 of these bytes. Anything above is a page
  // memory that has not captured a header yet (it was cleared to spaces), and
  // would otherwise be recorded as a page that does not exist.
  for (int i = 0; i <= 8; ++i) {
    if (c[i] & 0xE0) return;
  }
  if (c[1] == 0x0F && (c[8] & 7) == 1) return;  // TOP pages 1F0..1FF
  uint16_t n = static_cast<uint16_t>(c[0] + 16 * c[1] + 256 * (c[8] & 7));
  if (n < kFirstPageValue) n += 0x800;  // magazine 0 stands for 8
  uint32_t s = c[2] + 10 * (c[3] & 7) + 100 * c[4] + 1000 * (c[5] & 3);
  p.acquisition.PageTypeTable[PageTableIndex(n)] = s != 0 ? kKindMultiPage : kKindSinglePage;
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
  DecoderRequestPage(p, 0, "1F*", "****");
  DecoderRequestPage(p, 1, "***", "****");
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
    LookAtHeader(p);
  }
  CloseWindow(p, w);
  if (a.HexPages) MarkHexPagesUnknown(p);
  a.BttReceived = true;
  for (int m = 0; m < kAcquisitionMemories; ++m) {
    PageMemoryRecord& r = a.records[m];
    if (!r.scanEnabled) continue;
    DecoderRequestPage(p, static_cast<uint8_t>(m), r.requestedPage, "****");
    r.startTime = ClockSeconds(p);
    r.lastSubpage = 0;
  }
  ClassifyPageTypes(p);
  ShowMemoryPages(p);
  FlushKeys(p);
}

}  // namespace miralux
