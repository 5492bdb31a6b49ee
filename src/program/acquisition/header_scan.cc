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

// Whether `text` (the 32 header characters) is the header of page n of the
// current station: its name stands in it (when one is known), and a page
// number it shows is n's. Noise makes headers of pages that do not exist;
// their text is not the station's.
bool HeaderOfStation(const Program& p, const std::string& text, uint16_t n) {
  const std::string& station = p.acquisition.CurrentStation;
  if (!station.empty() && text.substr(0, 24).find(station) == std::string::npos) return false;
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

// One page memory watching the headers of one magazine: it captures the
// next header of its magazine and holds it, so the page digits and the text
// it shows belong together. The header after it in the magazine ends the
// capture and goes by unseen; so that the same pages are not the unseen
// ones in every round, the page memory is asked again now at once, now a
// little later.
struct MagazineWatch {
  int memory = 0;
  uint32_t armed_tick = 0;
  uint32_t rearm_tick = 0;
  bool waiting = false;  // to be asked again at rearm_tick
};

void ArmWatch(Program& p, MagazineWatch& watch) {
  const char magazine = static_cast<char>('1' + watch.memory);
  DecoderRequestPage(p, static_cast<uint8_t>(watch.memory), PageNumber(1, magazine) + "**",
                     std::string("***") + static_cast<char>('*' | 0x80));
  watch.armed_tick = p.machine.BiosTickCount();
  watch.waiting = false;
}

// Looks at one page memory once; records the page it holds when its capture
// has ended. Every failed transfer just ends this look.
void LookAtMagazine(Program& p, MagazineWatch& watch, uint32_t& random) {
  const uint32_t tick = p.machine.BiosTickCount();
  if (watch.waiting) {
    if (tick - watch.rearm_tick < 0x80000000u) ArmWatch(p, watch);
    return;
  }
  const uint8_t m = static_cast<uint8_t>(watch.memory);
  uint8_t pointer25[4] = {8, m, 25, 0};
  uint8_t c[10] = {};
  if (!I2cWrite(p, kWrite, 4, pointer25) || !I2cRead(p, kRead, 10, c)) return;
  if ((c[9] & kSearchingMark) || (c[8] & kSeenMark)) return;  // nothing held yet
  // The capture may have ended while the row was read: only a row that
  // reads the same twice is one header's.
  uint8_t again[10] = {};
  if (!I2cWrite(p, kWrite, 4, pointer25) || !I2cRead(p, kRead, 10, again)) return;
  if (!std::equal(c, c + 10, again)) return;
  uint8_t pointer0[4] = {8, m, 0, 8};
  uint8_t bytes[32] = {};
  if (!I2cWrite(p, kWrite, 4, pointer0) || !I2cRead(p, kRead, 32, bytes)) return;
  std::string text;
  for (uint8_t b : bytes) {
    const char ch = static_cast<char>(b & 0x7F);
    text.push_back(ch < ' ' ? ' ' : ch);
  }
  // Next time now, or after up to the time this capture took.
  random ^= random << 13;
  random ^= random >> 17;
  random ^= random << 5;
  const uint32_t took = tick - watch.armed_tick;
  watch.waiting = true;
  watch.rearm_tick = tick + ((random & 1) ? (random >> 1) % (took + 1) : 0);

  // The chip writes only bits 0..4 of these bytes, bit 4 where it could not
  // read a digit.
  for (int i = 0; i <= 8; ++i) {
    if ((c[i] & 0xE0) || (i <= 4 && (c[i] & kSeenMark))) return;
  }
  if (c[1] == 0x0F && (c[8] & 7) == 1) return;  // TOP pages 1F0..1FF
  uint16_t n = static_cast<uint16_t>(c[0] + 16 * c[1] + 256 * (c[8] & 7));
  if (n < kFirstPageValue) n += 0x800;  // magazine 0 stands for 8
  if (!HeaderOfStation(p, text, n)) return;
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
  std::array<MagazineWatch, kChipMemories> watches;
  for (int m = 0; m < kChipMemories; ++m) {
    watches[m].memory = m;
    ArmWatch(p, watches[m]);
  }
  uint32_t random = 0x2545F491u;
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
    for (MagazineWatch& watch : watches) LookAtMagazine(p, watch, random);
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
  ShowMemoryPages(p);
  FlushKeys(p);
}

}  // namespace miralux
