// The station menu: names, settings and page lists of the known stations.
// Changes to the table stay in memory until the menu is left; page lists are
// written when their editor is left.
#include <string>
#include <vector>

#include "program/acquisition/page_store.h"
#include "program/files/station_table.h"
#include "program/menus/menus.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr int kShortestScan = 20;
constexpr int kDefaultScanSeconds = 40;
constexpr size_t kNameLength = 6;

const KeySet kChooseKeys{kKeyEnter, kKeyEsc};

struct StationMenuState {
  MenuHandle menu = 0;
  int selected = 1;
  WindowHandle notice = 0;
};

StationRecord& Selected(Program& p, const StationMenuState& s) {
  return p.files.StationTable[s.selected];
}

void OpenStationNotice(Program& p, StationMenuState& s) {
  s.notice = OpenNoticeBox(p, 56, 6, MenuText(p, 300), Selected(p, s).name);
}

std::string State(Program& p, bool on) { return on ? MenuText(p, 348) : MenuText(p, 349); }

void SetSettingLines(Program& p, const StationMenuState& s) {
  const StationRecord& r = Selected(p, s);
  SetMenuLine(p, s.menu, 2, MenuText(p, 158) + " " + State(p, r.UseStationList));
  SetMenuLine(p, s.menu, 3, MenuText(p, 159) + " " + State(p, r.ListThenAll));
  SetMenuLine(p, s.menu, 4, MenuText(p, 160) + " " + State(p, r.HexPages));
  SetMenuLine(p, s.menu, 5, MenuText(p, 161) + " " + State(p, r.RunHeaderScan));
}

// A name is kept when it is empty (the entry becomes free) or reads back
// from "Sender.tab" as a station of at least three characters.
bool AcceptableName(const std::string& name) {
  return name.empty() || (name > "000" && name.size() >= 3);
}

// The name becomes part of the station's file names ("Sender.tab" keeps it,
// its page list and page files are named after it), so it holds only
// characters a DOS file name may hold; a wildcard or a path separator would
// reach other files.
bool UsableInFileNames(const std::string& name) {
  static const std::string kPunctuation = "-_!#$%&'()@^{}~";
  for (const char c : name) {
    const auto u = static_cast<uint8_t>(c);
    const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                    u >= 0x80 || kPunctuation.find(c) != std::string::npos;
    if (!ok) return false;
  }
  return true;
}

void EditName(Program& p, StationMenuState& s) {
  WindowHandle w = OpenWindow(p, 68, 14, 10, 3, 15, 5, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 300));
  std::string name = Selected(p, s).name;
  KeyCode key = 0;
  EditText(p, w, 1, kNameLength, 14, name, key);
  if (key == kKeyEnter) {
    while (!name.empty() && static_cast<uint8_t>(name.back()) <= ' ') name.pop_back();
    if (!UsableInFileNames(name))
      ShowError(p, 49, 17, 5);
    else if (AcceptableName(name))
      Selected(p, s).name = name.substr(0, kNameLength);
    else
      ShowError(p, 49, 17, 11);
  }
  CloseWindow(p, w);
}

void ChooseStation(Program& p, StationMenuState& s) {
  MenuHandle list = DefineMenu(p, 8, kStationCount, 1, 4, MenuText(p, 300), "<ESC>");
  for (int i = 1; i <= kStationCount; ++i) {
    SetMenuLine(p, list, static_cast<uint16_t>(i), ", " + p.files.StationTable[i].name);
  }
  ShowMenu(p, 61, 10, 10, static_cast<uint16_t>(s.selected), 15, 5, 0, 7, list, 2, 2);
  uint16_t line = static_cast<uint16_t>(s.selected);
  KeyCode key = 0;
  MenuSelect(p, list, kChooseKeys, line, key);
  if (key == kKeyEnter) {
    s.selected = line;
    EditName(p, s);
  }
  FreeMenu(p, list);
  CloseWindow(p, s.notice);
  OpenStationNotice(p, s);
}

void ToggleHeaderScan(Program& p, StationRecord& r) {
  r.RunHeaderScan = !r.RunHeaderScan;
  if (!r.RunHeaderScan) {
    r.HeaderScanSeconds = kDefaultScanSeconds;
    return;
  }
  WindowHandle w = OpenWindow(p, 49, 19, 28, 3, 14, 5, 2, 2);
  WriteFrameText(p, w, 1, " " + MenuText(p, 323) + " ");
  WriteFrameText(p, w, 4, "20 .. 120 s");
  int32_t seconds = r.HeaderScanSeconds;
  KeyCode key = 0;
  EditNumber(p, w, 1, 3, 15, false, seconds, key);
  if (key == kKeyEnter) {
    if (seconds >= kShortestScan && seconds <= kMaxHeaderScanSeconds)
      r.HeaderScanSeconds = static_cast<uint16_t>(seconds);
    else
      ShowError(p, 49, 22, 4);
  }
  CloseWindow(p, w);
}

// Only whole page numbers go into a list: a shorter entry such as "12 "
// sorts between 100 and 8FF as text, but would end the list where the
// acquisition reads it.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool AcceptableListEntry(const std::string& text) {
  if (text == "   ") return true;
  return text.size() == 3 && text >= "100" && text <= "8FF" && IsHexDigit(text[1]) &&
         IsHexDigit(text[2]);
}

std::string ListLine(const std::string& entry) { return ",  " + entry; }

void EditListEntry(Program& p, MenuHandle list, uint16_t line, KeyCode endKey,
                   std::vector<std::string>& entries) {
  WindowHandle w = OpenWindow(p, 67, 14, 12, 3, 15, 1, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 304));
  // A magazine digit typed on the list starts the entry, ahead of the keys
  // typed after it.
  if (endKey == kKeyGlobal) PushKeyFirst(p, static_cast<uint8_t>('0' + p.ui.LastGlobalKey), 0);
  std::string text = entries[line - 1];
  KeyCode key = 0;
  EditDigits(p, w, 1, 3, 15, text, key);
  if (key == kKeyEnter) {
    text.resize(3, ' ');
    if (AcceptableListEntry(text)) {
      entries[line - 1] = text;
      SetMenuLine(p, list, line, ListLine(text));
      SetMenuCursor(p, list, line + 1);
    } else {
      ShowError(p, 48, 17, 9);
    }
  }
  CloseWindow(p, w);
}

void EditPageList(Program& p, const StationMenuState& s) {
  const std::string name = Selected(p, s).name;
  if (!(name > "000")) {
    ShowError(p, 48, 17, 6);
    return;
  }
  std::vector<std::string> entries;
  StationListRead(p, name, entries);
  entries.resize(kStationListEntries);
  MenuHandle list = DefineMenu(p, 7, kStationListEntries, 1, 4, name, "<ESC>");
  for (int j = 1; j <= kStationListEntries; ++j) {
    SetMenuLine(p, list, static_cast<uint16_t>(j), ListLine(entries[j - 1]));
  }
  ShowMenu(p, 61, 10, 13, 1, 15, 5, 0, 7, list, 2, 2);
  uint16_t line = 1;
  KeyCode key = 0;
  for (;;) {
    MenuSelect(p, list, KeySet{kKeyEnter, kKeyEsc, kKeyGlobal}, line, key);
    if (key == kKeyEsc) break;
    EditListEntry(p, list, line, key, entries);
  }
  FreeMenu(p, list);
  StationListSave(p, name, entries);
}

void ShowStationHelp(Program& p) {
  p.display.PageCovered = true;
  ShowHelp(p, 8, 3, 18);
  p.display.PageCovered = false;
}

bool SameSettings(const StationRecord& r, const AcquisitionState& a) {
  return r.ListThenAll == a.ListThenAll && r.UseStationList == a.UseStationList &&
         r.HexPages == a.HexPages && r.RunHeaderScan == a.RunHeaderScan &&
         r.HeaderScanSeconds == a.HeaderScanSeconds;
}

// The received station's changed settings count at once, not only at the
// next station identification.
void ApplyToReceivedStation(Program& p) {
  AcquisitionState& a = p.acquisition;
  if (!(a.CurrentStation > "000")) return;
  for (int i = 1; i <= kStationCount; ++i) {
    const StationRecord& r = p.files.StationTable[i];
    if (r.name != a.CurrentStation) continue;
    if (!SameSettings(r, a)) {
      a.ListThenAll = r.ListThenAll;
      a.UseStationList = r.UseStationList;
      a.HexPages = r.HexPages;
      a.RunHeaderScan = r.RunHeaderScan;
      a.HeaderScanSeconds = r.HeaderScanSeconds;
      bool loaded = false;
      StationListLoad(p, a.CurrentStation, a.UseStationList, loaded, a.StationPageList);
      ClassifyPageTypes(p);
    }
    return;
  }
}

int StationOnAir(const Program& p) {
  for (int i = 1; i <= kStationCount; ++i) {
    if (p.files.StationTable[i].name == p.acquisition.CurrentStation) return i;
  }
  return 1;
}

}  // namespace

void StationMenu(Program& p) {
  PushHelp(p, "Sender.Hel");
  StationMenuState s;
  s.menu = DefineMenu(p, 31, 7, 1, 4, MenuText(p, 155), MenuText(p, 156));
  SetMenuLine(p, s.menu, 1, MenuText(p, 157));
  SetMenuLine(p, s.menu, 6, MenuText(p, 162));
  SetMenuLine(p, s.menu, 7, MenuText(p, 163));
  s.selected = StationOnAir(p);
  ShowMenu(p, 46, 12, 0, 1, 15, 3, 0, 7, s.menu, 2, 2);
  OpenStationNotice(p, s);

  uint16_t line = 1;
  KeyCode key = 0;
  for (;;) {
    SetSettingLines(p, s);
    MenuSelect(p, s.menu, kChooseKeys, line, key);
    if (key == kKeyEsc) break;
    StationRecord& r = Selected(p, s);
    switch (line) {
      case 1:
        ChooseStation(p, s);
        break;
      case 2:
        r.UseStationList = !r.UseStationList;
        break;
      case 3:
        r.ListThenAll = !r.ListThenAll;
        break;
      case 4:
        r.HexPages = !r.HexPages;
        break;
      case 5:
        ToggleHeaderScan(p, r);
        break;
      case 6:
        EditPageList(p, s);
        break;
      case 7:
        ShowStationHelp(p);
        break;
      default:
        break;
    }
  }

  CloseWindow(p, s.notice);
  if (StationTableSave(p)) ApplyToReceivedStation(p);
  StationTableLoad(p);
  FreeMenu(p, s.menu);
  PopHelp(p);
}

}  // namespace miralux
