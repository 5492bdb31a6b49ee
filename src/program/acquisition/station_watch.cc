#include "program/acquisition/station_watch.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/files/station_table.h"
#include "program/hardware/decoder.h"
#include "program/hardware/i2c_bus.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr int kHeaderTextStart = 8;
constexpr int kHeaderTextLength = 14;
constexpr int kFullHeaderLength = 32;
// Where a station name is looked for besides its own column: the header
// text before the clock.
constexpr int kNameSearchLength = 24;
constexpr uint8_t kClockAttribute = 2;
constexpr uint16_t kNewStationText = 244;
// ClockSeconds in a day (the tick count wraps at 1 573 040).
constexpr int32_t kClockSecondsPerDay = 86433;

// Header bytes with the parity bit taken off.
std::string HeaderText(const PageImage& image, int from, int length) {
  std::string text;
  for (int i = 0; i < length && from + i < kPageImageSize; ++i) {
    text.push_back(static_cast<char>(image[from + i] & 0x7F));
  }
  return text;
}

void ForgetStation(Program& p) {
  AcquisitionState& a = p.acquisition;
  a.CurrentStation.clear();
  a.StationNameLength = 0;
  a.StationFromHeader = false;
  ResetStationSettings(p);
  FillStationPageList(p, 1);
}

void TakeStationSettings(Program& p, int k) {
  AcquisitionState& a = p.acquisition;
  const StationRecord& station = p.files.StationTable[k];
  a.CurrentStation = station.name;
  a.StationNameLength = static_cast<uint16_t>(station.name.size());
  a.StationFromHeader = false;
  a.ListThenAll = station.ListThenAll;
  a.UseStationList = station.UseStationList;
  a.HexPages = station.HexPages;
  a.RunHeaderScan = station.RunHeaderScan;
  a.HeaderScanSeconds = station.HeaderScanSeconds;
}

void LoadStationList(Program& p) {
  AcquisitionState& a = p.acquisition;
  a.HeaderScanDone = false;
  bool loaded = false;
  StationListLoad(p, a.CurrentStation, a.UseStationList, loaded, a.StationPageList);
}

// Makes `name`, taken from the header of work image 0, the current station:
// one the table does not know, with the default settings.
void TakeHeaderStation(Program& p, const std::string& name) {
  AcquisitionState& a = p.acquisition;
  ForgetStation(p);
  a.CurrentStation = name;
  a.StationNameLength = static_cast<uint16_t>(name.size());
  a.StationFromHeader = true;
  const size_t at = HeaderText(a.WorkImages[0], kHeaderTextStart, kNameSearchLength).find(name);
  a.StationNameColumn = static_cast<uint16_t>(at == std::string::npos ? 1 : at + 1);
}

bool IsWordOfDate(const std::string& word) {
  static const char* const kWords[] = {
      "mo",  "di",  "mi",  "do",  "fr",  "sa",  "so",  "mon", "tue", "wed", "thu", "fri",
      "sat", "sun", "lun", "mar", "mer", "jeu", "ven", "sam", "dim", "lu",  "ma",  "me",
      "gi",  "ve",  "jan", "feb", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov",
      "dec", "gen", "mag", "giu", "lug", "ago", "set", "ott", "dic", "mai", "okt", "dez",
      "fev", "avr", "jui", "aou", "dom", "mie", "jue", "vie", "ene", "abr",
  };
  std::string lower;
  for (char ch : word)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  for (const char* w : kWords) {
    if (lower == w) return true;
  }
  return false;
}

}  // namespace

std::string ProposedStationName(const std::string& header) {
  std::string word;
  auto judge = [&word]() -> std::string {
    std::string name;
    bool letter = false;
    for (char ch : word) {
      const bool alpha = std::isalpha(static_cast<unsigned char>(ch)) != 0;
      letter = letter || alpha;
      if (alpha || std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')
        name.push_back(ch);
    }
    word.clear();
    if (!letter || name.size() < 3 || IsWordOfDate(name)) return {};
    // "1F0", "P100", "p.100": a page number, maybe with a P before it.
    const std::string digits = (name[0] == 'P' || name[0] == 'p') ? name.substr(1) : name;
    if (digits.size() == 3 && digits[0] >= '1' && digits[0] <= '8' &&
        std::isxdigit(static_cast<unsigned char>(digits[1])) &&
        std::isxdigit(static_cast<unsigned char>(digits[2])))
      return {};
    return name.substr(0, 6);
  };
  for (char ch : header) {
    const char c = static_cast<char>(ch & 0x7F);
    if (c > ' ' && c < 0x7F) {
      word.push_back(c);
      continue;
    }
    std::string name = judge();
    if (!name.empty()) return name;
  }
  return judge();
}

bool IdentifyStation(Program& p, int& k) {
  std::string header = HeaderText(p.acquisition.WorkImages[0], kHeaderTextStart, kHeaderTextLength);
  for (int i = 1; i <= kStationCount; ++i) {
    const std::string& name = p.files.StationTable[i].name;
    if (name.empty()) continue;
    size_t at = header.find(name);
    if (at == std::string::npos) continue;
    // A one-letter name would match almost any header.
    if (name.size() <= 1) return false;
    p.acquisition.StationNameColumn = static_cast<uint16_t>(at + 1);
    k = i;
    return true;
  }
  return false;
}

void LoadStation(Program& p, int k) {
  TakeStationSettings(p, k);
  LoadStationList(p);
}

bool CheckStation(Program& p, int c) {
  AcquisitionState& a = p.acquisition;
  const PageImage& image = a.WorkImages[0];
  const std::string header = HeaderText(image, kHeaderTextStart, kFullHeaderLength);
  const std::string proposed = ProposedStationName(header);
  int k = 0;
  if (a.CurrentStation.empty()) {
    if (IdentifyStation(p, k)) {
      LoadStation(p, k);
    } else if (!proposed.empty()) {
      // Not in the table: named after the header, not filed without a name.
      TakeHeaderStation(p, proposed);
    } else {
      ForgetStation(p);
    }
  }
  std::string h = HeaderText(image, a.StationNameColumn + 7, a.StationNameLength);
  if (h == a.CurrentStation) {
    a.LastHeaderName = h;
    a.UnknownHeaderCount = 0;
    return true;
  }
  // The same station with its name at another column (some services move
  // it in some magazines): only the column changes.
  const size_t at = header.substr(0, kNameSearchLength).find(a.CurrentStation);
  if (!a.CurrentStation.empty() && at != std::string::npos) {
    a.StationNameColumn = static_cast<uint16_t>(at + 1);
    a.LastHeaderName = a.CurrentStation;
    a.UnknownHeaderCount = 0;
    return true;
  }
  if (IdentifyStation(p, k)) {
    // Another known station: switch to it without asking.
    TakeStationSettings(p, k);
    AcquisitionReset(p, false);
    // The reset clears the hexadecimal-pages flag with the page tables; the
    // new station's own setting must hold from its first page on.
    a.HexPages = p.files.StationTable[k].HexPages;
    LoadStationList(p);
    return false;
  }
  // A header the table does not know: counted by the name it offers.
  const std::string foreign = proposed.empty() ? h : proposed;
  if (foreign == a.LastHeaderName) {
    ++a.UnknownHeaderCount;
    if (a.UnknownHeaderCount > 2 && !a.StationQuestionOpen) {
      if (a.StationFromHeader && !proposed.empty()) {
        // From one service the table does not know to another: as between
        // two known stations, switch without asking.
        TakeHeaderStation(p, proposed);
        AcquisitionReset(p, false);
      } else {
        a.StationQuestionOpen = true;
        std::string title = MenuText(p, 301) + " ?";
        if (!proposed.empty()) title = MenuText(p, kNewStationText) + " " + proposed + ": " + title;
        if (AskYesNo(p, 52, 11, 15, 4, 0, 7, 2, 2, true, title)) {
          if (proposed.empty()) {
            ForgetStation(p);
          } else {
            TakeHeaderStation(p, proposed);
          }
          AcquisitionReset(p, true);
        }
        a.StationQuestionOpen = false;
      }
      a.PollStart = static_cast<uint16_t>((c + 1) % kAcquisitionMemories);
    }
    return false;
  }
  a.LastHeaderName = foreign;
  a.UnknownHeaderCount = 0;
  return false;
}

void CompareWithSavedPage(Program& p, int c, const PageNumber& page) {
  AcquisitionState& a = p.acquisition;
  uint16_t k = 0;
  PageFileLoad(p, page, a.CurrentStation, a.CompareStore, k);
  if (k == 0) return;
  bool same = true;
  constexpr int kFirst = 40, kEnd = 960;  // rows 1..23
  for (int i = 0; i < k; ++i) {
    PageImage& fresh = a.MemoryStore[c][i];
    const PageImage& saved = a.CompareStore[i];
    if (std::equal(fresh.begin() + kFirst, fresh.begin() + kEnd, saved.begin() + kFirst)) {
      fresh[0] = (fresh[0] >= '0' && fresh[0] <= 127) ? static_cast<uint8_t>(fresh[0] + 1) : '1';
    } else {
      same = false;
    }
  }
  uint16_t n = PageValue(page);
  if (n >= kFirstPageValue && n <= kLastPageValue) a.UnchangedTable[PageTableIndex(n)] = same;
}

namespace {

// The eight bytes of the clock area of the display memory, parity bit
// taken off; empty when the decoder does not answer.
std::string ReadClockArea(Program& p) {
  const uint8_t pointer[4] = {8, p.hardware.RegisterShadow[4], 0, 32};
  uint8_t bytes[8];
  if (!I2cWrite(p, kDecoderWrite, 4, pointer) || !I2cRead(p, kDecoderRead, 8, bytes)) return {};
  std::string text;
  for (uint8_t b : bytes) text.push_back(static_cast<char>(b & 0x7F));
  return text;
}

// The clock as hh:mm:ss, or empty when the area holds no such clock.
std::string ClockOf(const std::string& area) {
  if (area.size() != 8) return {};
  std::string clock = area;
  for (int i = 0; i < 8; ++i) {
    if (i == 2 || i == 5) {
      clock[i] = ':';
    } else if (clock[i] < '0' || clock[i] > '9') {
      return {};
    }
  }
  return clock;
}

// The decoder's own word: teletext lines are coming in.
bool TeletextPresent(Program& p) {
  uint8_t status = 0;
  return DecoderReadStatus(p, status) && (status & 0x02) != 0;
}

void CloseAlarm(Program& p) {
  AcquisitionState& a = p.acquisition;
  if (a.AlarmWindow == 0) return;
  CloseWindow(p, a.AlarmWindow);
  a.AlarmWindow = 0;
}

}  // namespace

void CheckClockAndAlarm(Program& p) {
  AcquisitionState& a = p.acquisition;
  // Headers keep coming as long as the clock area changes, whatever the
  // service writes there (" 2127:11", a page without a clock).
  const std::string area = ReadClockArea(p);
  if (!area.empty() && area != a.LastClockBytes) {
    a.LastClockBytes = area;
    a.ClockChangeTime = ClockSeconds(p);
    CloseAlarm(p);
    const std::string t = ClockOf(area);
    if (!t.empty() && t != a.LastClockText) {
      WriteText(p, 33, 1, 8, kClockAttribute, t);
      a.LastClockText = t;
    }
    return;
  }
  int32_t still = static_cast<int32_t>(ClockSeconds(p) - a.ClockChangeTime);
  if (still < 0) still += kClockSecondsPerDay;  // midnight passed
  if (still <= static_cast<int32_t>(p.settings.SignalAlarmSeconds) || !p.settings.AlarmEnabled ||
      a.AlarmActive) {
    return;
  }
  if (TeletextPresent(p)) {
    // A service without a clock that changes: the decoder still hears it.
    a.ClockChangeTime = ClockSeconds(p);
    return;
  }
  a.AlarmActive = true;
  a.AlarmWindow = OpenNoticeBox(p, 46, 10, MessageText(p, 0), MessageText(p, 8));
  WriteFrameText(p, a.AlarmWindow, 4, MessageText(p, 1));
  p.machine.Tone(1000, 700);
  do {
    a.LastBttRequest = ClockSeconds(p);
    // While the signal is gone nothing times out and no BTT refresh is due;
    // once it is back the collection goes on as ever, box or not.
    if (TeletextPresent(p)) {
      CloseAlarm(p);
      break;
    }
    for (PageMemoryRecord& r : a.records) r.startTime = a.LastBttRequest;
    AcquisitionPoll(p);
  } while (!KeyAvailable(p) && a.AlarmWindow != 0);
  FlushKeys(p);
  CloseAlarm(p);
  a.AlarmActive = false;
  a.ClockChangeTime = ClockSeconds(p);
}

void AcquisitionReset(Program& p, bool ask) {
  AcquisitionState& a = p.acquisition;
  if (ask && AskYesNo(p, 48, 10, 15, 4, 0, 7, 2, 2, true, MenuText(p, 320))) {
    PageFilesDelete(p, "");
  }
  InitPageTables(p);
  ResetAllRecords(p, true);
  a.LastArrivalTime = ClockSeconds(p);
  p.settings.AlarmEnabled = p.settings.SignalAlarmSeconds > 0;
  p.driver.CurrentPage = "100";
  p.driver.CurrentSubpage = 1;
  if (p.driver.SubpageWindow != 0) {
    CloseWindow(p, p.driver.SubpageWindow);
    p.driver.SubpageWindow = 0;
    UpdateStatusWindow(p);
  }
  if (p.driver.StatusWindow != 0) {
    ClearWindowInterior(p, p.driver.StatusWindow);
    WriteCenteredInWindow(p, p.driver.StatusWindow, 2, MenuText(p, 301));
  }
  if (!p.display.PageCovered) {
    ClearWindow(p, p.driver.InfoWindow);
    WriteCenteredInWindow(p, p.driver.InfoWindow, 6, MenuText(p, 302));
    WriteCenteredInWindow(p, p.driver.InfoWindow, 14,
                          MenuText(p, 303) + " : \"" + a.CurrentStation + "\"");
  }
}

}  // namespace miralux
