// The pages menu: a browser for the stored page files of any station. It
// shows the files as they are on disk, whatever the decoder receives; the
// main menu keeps the acquisition from drawing over it meanwhile.

#include "program/acquisition/page_store.h"
#include "program/acquisition/title_list.h"
#include "program/display/render_page.h"
#include "program/display/status_windows.h"
#include "program/driver/main_menu.h"
#include "program/files/page_file.h"
#include "program/files/printing.h"
#include "program/files/station_table.h"
#include "program/files/text_export.h"
#include "program/hardware/display_adapter.h"
#include "program/menus/menus.h"
#include "program/menus/pages_menu_steps.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr uint8_t kYellowOnBlack = 14;
constexpr int kStatusCells = 17;

// What one run of the menu browses and shows.
struct PagesMenuRun {
  PageNumber page = "100";
  std::string station;
  uint16_t count = 0;  // subpages read from the page file; 0 = no file
  bool notFound = true;
  uint16_t subpage = 1;
  bool listFilter = false;
  PageTable list{};
  std::string exportName = " ";
  bool savedConceal = true;
  MenuHandle menu = 0;
  WindowHandle infoWindow = 0;
  uint16_t line = 1;
};

bool EightyColumns(Program& p) { return GetVideoMode(p) == 3; }

void Load(Program& p, PagesMenuRun& r) {
  PageFileLoad(p, r.page, r.station, p.acquisition.SubpageStore, r.count);
  r.notFound = r.count == 0;
  r.subpage = 1;
}

void Show(Program& p, PagesMenuRun& r) {
  // Without a file the page is drawn empty and black, not as whatever the
  // store held before.
  if (r.count == 0) {
    for (PageImage& image : p.acquisition.SubpageStore) image.fill(0);
  }
  RenderPage(p, r.subpage);
  if (r.infoWindow != 0) {
    ClearWindowInterior(p, r.infoWindow);
    WriteCenteredInWindow(p, r.infoWindow, 1, MessageText(p, r.notFound ? 16 : 15));
    WriteCenteredInWindow(p, r.infoWindow, 2, MenuText(p, 313) + " : " + r.page);
    WriteCenteredInWindow(p, r.infoWindow, 3, MenuText(p, 308) + "  :" + RightAligned(r.count, 4));
    WriteCenteredInWindow(p, r.infoWindow, 4, MenuText(p, 300) + " : \"" + r.station + "\"");
  } else {
    if (r.notFound) {
      WriteCenteredInWindow(p, p.driver.InfoWindow, 12,
                            MenuText(p, 304) + " " + r.page + " " + MenuText(p, 331));
    }
    FillAttr(p, 1, 25, kStatusCells, 1, kYellowOnBlack);
  }
}

void LoadAndShow(Program& p, PagesMenuRun& r) {
  Load(p, r);
  Show(p, r);
}

void BuildMenu(Program& p, PagesMenuRun& r) {
  r.menu = DefineMenuFromTable(p, 31, 14, 40);
  if (EightyColumns(p)) {
    ShowMenu(p, 45, 1, 0, 1, 14, 1, 0, 7, r.menu, 2, 9);
    r.infoWindow = OpenWindow(p, 44, 19, 35, 6, 15, 3, 2, 2);
    WriteFrameText(p, r.infoWindow, 1, MenuText(p, 314));
  } else {
    // Below the visible screen, so the page stays whole; hot keys still work.
    ShowMenu(p, 45, 26, 2, r.line, 14, 1, 0, 7, r.menu, 2, 9);
  }
  LoadAndShow(p, r);
}

void StepPage(Program& p, PagesMenuRun& r, int direction) {
  // The search steps r.page itself, so Load reads the number just reached.
  StepStoredPage(r.page, direction, r.list, [&](const PageNumber&) {
    Load(p, r);
    return r.count;
  });
  // Pages skipped by the list were never loaded: nothing is on show for them.
  Show(p, r);
}

void StepSubpage(Program& p, PagesMenuRun& r, int direction) {
  if (direction > 0 && r.subpage < r.count) {
    ++r.subpage;
    RenderPage(p, r.subpage);
  } else if (direction < 0 && r.subpage > 1) {
    --r.subpage;
    RenderPage(p, r.subpage);
  }
}

std::string ChooseStation(Program& p, const std::string& browsed) {
  const StationChoices choices = StationChooserEntries(p.files.StationTable, browsed);
  const auto lines = static_cast<uint16_t>(choices.names.size());
  MenuHandle menu = DefineMenu(p, 8, lines, 1, 4, MenuText(p, 300), "<ESC>");
  for (uint16_t i = 1; i <= lines; ++i) SetMenuLine(p, menu, i, "," + choices.names[i - 1]);
  ShowMenu(p, 62, 5, lines > 11 ? 13 : 0, choices.highlighted, 15, 5, 0, 7, menu, 2, 2);
  uint16_t line = choices.highlighted;
  KeyCode key = 0;
  do {
    MenuSelect(p, menu, KeySet{kKeyEnter, kKeyEsc}, line, key);
  } while (key != kKeyEnter && key != kKeyEsc);
  FreeMenu(p, menu);
  return key == kKeyEnter ? choices.names[line - 1] : browsed;
}

void SwitchScreenWidth(Program& p, PagesMenuRun& r) {
  CloseWindow(p, r.infoWindow);
  FreeMenu(p, r.menu);
  PopHelp(p);
  if (EightyColumns(p)) {
    SetDisplayMode(p, 1);
    PushHelp(p, "Seiten40.hel");
  } else {
    SetDisplayMode(p, 3);
    PushHelp(p, "Seiten.Hel");
  }
  ShowMemoryPages(p);
}

void RunLine(Program& p, PagesMenuRun& r) {
  switch (r.line) {
    case 1:
      StepPage(p, r, +1);
      break;
    case 2:
      StepPage(p, r, -1);
      break;
    case 3:
      StepSubpage(p, r, +1);
      break;
    case 4:
      StepSubpage(p, r, -1);
      break;
    case 5: {
      // Without a title list the key stays this menu's Enter: the page is
      // shown again.
      KeyCode key = kKeyEnter;
      ChooseFromTitleList(p, 54, 3, 16, r.station, r.page, key);
      if (key == kKeyEnter) LoadAndShow(p, r);
      break;
    }
    case 6:
      // The browsed file alone is revealed; the decoder's reveal bit stays.
      if (!r.notFound) {
        p.display.ConcealActive = !p.display.ConcealActive;
        RenderPage(p, r.subpage);
      }
      break;
    case 7: {
      r.listFilter = AskYesNo(p, 47, 11, 15, 5, 0, 7, 2, 2, r.listFilter, MenuText(p, 332));
      bool loaded = false;
      StationListLoad(p, r.station, r.listFilter, loaded, r.list);
      break;
    }
    case 8:
      if (r.notFound) {
        ShowMessage(p, 44, 12, 3);
      } else if (AskYesNo(p, 51, 11, 15, 5, 0, 7, 2, 2, false, MenuText(p, 330))) {
        PrintSubpages(p, 1, r.count);
      }
      break;
    case 9:
      if (r.notFound)
        ShowMessage(p, 44, 12, 3);
      else
        TextExportDialog(p, r.exportName, r.page, r.count);
      break;
    case 10: {
      OutputPageFiles(p, r.station);
      // The batch output loaded its pages into the same store: read the
      // browsed page back, or printing it would print the last page output.
      const uint16_t subpage = r.subpage;
      Load(p, r);
      if (subpage <= r.count) r.subpage = subpage;
      Show(p, r);
      break;
    }
    case 11: {
      r.station = ChooseStation(p, r.station);
      r.page = "100";
      r.listFilter = false;
      bool loaded = false;
      StationListLoad(p, r.station, false, loaded, r.list);
      LoadAndShow(p, r);
      break;
    }
    case 12:
      if (AskYesNo(p, 51, 11, 15, 5, 0, 7, 2, 2, false, r.station + MenuText(p, 333))) {
        PageFilesDelete(p, r.station);
        // The page on show has gone with its file.
        LoadAndShow(p, r);
      }
      break;
    case 13:
      SwitchScreenWidth(p, r);
      break;
    case 14:
      ShowHelp(p, 2, 4, 18);
      break;
    default:
      break;
  }
}

void TypedPageNumber(Program& p, PagesMenuRun& r) {
  // The typed digit becomes the first key of the input, ahead of keys typed
  // after it that are already waiting.
  PushKeyFirst(p, static_cast<uint8_t>('0' + p.ui.LastGlobalKey), 0);
  PageNumber entry = r.page;
  KeyCode key = 0;
  EnterPageNumber(p, 55, 16, entry, key);
  // Esc leaves the page as it was, without a complaint.
  if (key != kKeyEnter) return;
  if (PagesMenuTakesPage(entry)) {
    r.page = entry;
    LoadAndShow(p, r);
  } else {
    ShowError(p, 48, 14, 8);
  }
}

}  // namespace

void PagesMenu(Program& p) {
  PushHelp(p, EightyColumns(p) ? "Seiten.hel" : "Seiten40.hel");
  PagesMenuRun r;
  r.station = p.acquisition.CurrentStation;
  r.savedConceal = p.display.ConcealActive;
  bool loaded = false;
  StationListLoad(p, r.station, false, loaded, r.list);

  for (;;) {
    if (r.menu == 0) BuildMenu(p, r);
    KeyCode key = 0;
    MenuSelect(p, r.menu, KeySet{kKeyEnter, kKeyEsc, kKeyGlobal}, r.line, key);
    if (key == kKeyEnter) {
      RunLine(p, r);
    } else if (key == kKeyGlobal) {
      TypedPageNumber(p, r);
    } else if (key == kKeyEsc) {
      break;
    }
  }

  CloseWindow(p, r.infoWindow);
  FreeMenu(p, r.menu);
  p.display.ConcealActive = r.savedConceal;
  PopHelp(p);
}

}  // namespace miralux
