#include "program/acquisition/station_watch.h"

#include <algorithm>
#include <string>

#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/display/status_windows.h"
#include "program/driver/clock_seconds.h"
#include "program/files/page_file.h"
#include "program/files/station_table.h"
#include "program/hardware/decoder.h"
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
constexpr uint8_t kClockAttribute = 2;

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
  ResetStationSettings(p);
  FillStationPageList(p, 1);
}

void TakeStationSettings(Program& p, int k) {
  AcquisitionState& a = p.acquisition;
  const StationRecord& station = p.files.StationTable[k];
  a.CurrentStation = station.name;
  a.StationNameLength = static_cast<uint16_t>(station.name.size());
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

}  // namespace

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
  int k = 0;
  if (a.CurrentStation.empty()) {
    if (IdentifyStation(p, k)) {
      LoadStation(p, k);
    } else {
      ForgetStation(p);
    }
  }
  std::string h = HeaderText(a.WorkImages[0], a.StationNameColumn + 7, a.StationNameLength);
  if (h == a.CurrentStation) {
    a.LastHeaderName = h;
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
  if (h == a.LastHeaderName) {
    ++a.UnknownHeaderCount;
    if (a.UnknownHeaderCount > 2 && !a.StationQuestionOpen) {
      a.StationQuestionOpen = true;
      if (AskYesNo(p, 52, 11, 15, 4, 0, 7, 2, 2, true, MenuText(p, 301) + " ?")) {
        ForgetStation(p);
        AcquisitionReset(p, true);
      }
      a.StationQuestionOpen = false;
      a.PollStart = static_cast<uint16_t>((c + 1) % kAcquisitionMemories);
    }
    return false;
  }
  a.LastHeaderName = h;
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

void CheckClockAndAlarm(Program& p) {
  AcquisitionState& a = p.acquisition;
  std::string t = DecoderReadClock(p);
  if (t != a.LastClockText && t.size() == 8) {
    WriteText(p, 33, 1, 8, kClockAttribute, t);
    a.LastClockText = t;
    a.ClockChangeTime = ClockSeconds(p);
    if (a.AlarmWindow != 0) {
      CloseWindow(p, a.AlarmWindow);
      a.AlarmWindow = 0;
    }
    return;
  }
  int32_t still = static_cast<int32_t>(ClockSeconds(p) - a.ClockChangeTime);
  if (still <= static_cast<int32_t>(p.settings.SignalAlarmSeconds) || !p.settings.AlarmEnabled ||
      a.AlarmActive) {
    return;
  }
  a.AlarmActive = true;
  a.AlarmWindow = OpenNoticeBox(p, 46, 10, MessageText(p, 0), MessageText(p, 8));
  WriteFrameText(p, a.AlarmWindow, 4, MessageText(p, 1));
  p.machine.Tone(1000, 700);
  do {
    a.LastBttRequest = ClockSeconds(p);
    // While the signal is gone nothing times out and no BTT refresh is due.
    for (PageMemoryRecord& r : a.records) r.startTime = a.LastBttRequest;
    AcquisitionPoll(p);
  } while (!KeyAvailable(p) && a.AlarmWindow != 0);
  FlushKeys(p);
  if (a.AlarmWindow != 0) {
    CloseWindow(p, a.AlarmWindow);
    a.AlarmWindow = 0;
  }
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
