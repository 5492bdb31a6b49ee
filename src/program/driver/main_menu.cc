#include "program/driver/main_menu.h"

#include "program/acquisition/page_request.h"
#include "program/acquisition/page_store.h"
#include "program/acquisition/station_watch.h"
#include "program/acquisition/title_list.h"
#include "program/display/render_page.h"
#include "program/display/statistics.h"
#include "program/display/status_windows.h"
#include "program/files/page_file.h"
#include "program/files/printing.h"
#include "program/files/text_export.h"
#include "program/hardware/decoder.h"
#include "program/hardware/display_adapter.h"
#include "program/menus/menus.h"
#include "program/program.h"
#include "program/setup/setup_dialog.h"
#include "program/ui/fields.h"
#include "program/ui/help.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

// Keys the setup dialog gets on a first start: the hot keys of its lines
// for the page file folder, the hardware and saving.
constexpr const char* kFirstStartKeys = "DHS";

bool FortyColumns(Program& p) { return GetVideoMode(p) == 1; }

// Dialogs lie over the page only in the 40-column layout; there the page
// must not be drawn over them.
class RaisedIn40Columns {
 public:
  explicit RaisedIn40Columns(Program& p) : p_(p) { p_.display.PageCovered = FortyColumns(p_); }
  ~RaisedIn40Columns() { p_.display.PageCovered = false; }

 private:
  Program& p_;
};

void OpenMainWindow(Program& p) { p.driver.MainWindow = OpenWindow(p, 41, 1, 40, 25, 14, 7, 0, 0); }

void NextPage(Program& p) {
  PageNumber& page = p.driver.CurrentPage;
  if (page < "100") {
    page = "100";
  } else {
    do {
      page = page >= "8FF" ? PageNumber("100") : PageText(PageValue(page) + 1);
    } while (ExpectedSubpages(p, page) == 0 && page != "100");
  }
  GoToPage(p, page);
}

void PreviousPage(Program& p) {
  PageNumber& page = p.driver.CurrentPage;
  do {
    page = page > "100" ? PageText(PageValue(page) - 1) : PageNumber("100");
  } while (ExpectedSubpages(p, page) == 0 && page != "100");
  GoToPage(p, page);
}

void StepSubpage(Program& p, int step) {
  DriverState& d = p.driver;
  if (d.PageStatus != 0) return;
  if (step > 0 && d.CurrentSubpage < d.SubpageCount) {
    ++d.CurrentSubpage;
    ShowPage(p, d.CurrentSubpage);
  } else if (step < 0 && d.CurrentSubpage > 1) {
    --d.CurrentSubpage;
    ShowPage(p, d.CurrentSubpage);
  }
}

void PageNotOnShow(Program& p) {
  RaisedIn40Columns raised(p);
  ShowMessage(p, 44, 12, 3);
}

// Lines 14 and 15: a full-screen dialog in the 80-column layout.
void RunIn80Columns(Program& p, void (*dialog)(Program&)) {
  DriverState& d = p.driver;
  HideMainMenu(p);
  if (FortyColumns(p)) {
    SetDisplayMode(p, 3);
    if (d.CurrentPage >= "100" && d.PageStatus == 0) GoToPage(p, "000");
  }
  if (d.MainWindow == 0) OpenMainWindow(p);
  dialog(p);
  if (d.ScreenMode == 1) ShowMainMenu(p, 1);
  if (d.CurrentPage >= "100" && d.PageStatus == 0) GoToPage(p, "000");
}

void SetupDialogWithoutKeys(Program& p) { SetupDialog(p); }

void PagesMenuLine(Program& p) {
  DriverState& d = p.driver;
  HideMainMenu(p);
  p.display.PageCovered = true;
  // While the pages menu uses the SubpageStore, no arriving page may be
  // copied into it: "sho" equals no page number.
  const PageNumber remembered = d.CurrentPage;
  d.CurrentPage = "sho";
  if (d.MainWindow != 0) CloseWindow(p, d.MainWindow);
  PagesMenu(p);
  d.CurrentPage = remembered;
  d.ScreenMode = GetVideoMode(p);
  p.display.PageCovered = false;
  GoToPage(p, d.CurrentPage);
}

// Esc in the main menu. True when the user confirmed quitting. The first
// line, where Enter lands, keeps the page files: they are the cache of every
// station's service, so deleting them takes a question of its own.
bool QuitQuestion(Program& p) {
  RaisedIn40Columns raised(p);
  MenuHandle m = DefineMenuFromTable(p, 30, 2, 275);
  ShowMenu(p, 47, 10, 0, 1, 15, 3, 11, 5, m, 2, 2);
  uint16_t choice = 1;
  KeyCode key = 0;
  MenuSelect(p, m, KeySet{kKeyEnter, kKeyEsc}, choice, key);
  bool quit = key == kKeyEnter;
  if (quit && choice == 2) {
    quit = AskYesNo(p, 42, 14, 15, 4, 0, 7, 2, 2, false, MenuText(p, 231));
    if (quit) PageFilesDelete(p, "*");
  }
  FreeMenu(p, m);
  return quit;
}

void TypedMagazineDigit(Program& p) {
  DriverState& d = p.driver;
  PageNumber entry = d.CurrentPage;
  // The typed digit becomes the first key of the input, ahead of keys typed
  // after it that are already waiting.
  PushKeyFirst(p, static_cast<uint8_t>('0' + p.ui.LastGlobalKey), 0);
  KeyCode k = 0;
  {
    RaisedIn40Columns raised(p);
    EnterPageNumber(p, 55, 11, entry, k);
  }
  if (k != kKeyEnter) return;
  if (entry >= "100" && entry <= "8FF") {
    d.CurrentPage = entry;
    GoToPage(p, d.CurrentPage);
  } else {
    RaisedIn40Columns raised(p);
    ShowError(p, 48, 14, 8);
  }
}

}  // namespace

void ShowMainMenu(Program& p, uint16_t mode) {
  DriverState& d = p.driver;
  PopHelp(p);
  if (d.MainMenuShown) HideMainMenu(p);
  d.ScreenMode = mode;
  if (mode == 3) {
    if (GetVideoMode(p) != 3) SetDisplayMode(p, 3);
    if (d.MainWindow == 0) OpenMainWindow(p);
    PushHelp(p, "Haupt.hel");
    ShowMenu(p, 45, 1, 0, 1, 14, 1, 0, 7, d.MainMenu, 2, 9);
  } else {
    if (d.MainWindow != 0) CloseWindow(p, d.MainWindow);
    if (GetVideoMode(p) != 1) SetDisplayMode(p, 1);
    PushHelp(p, "Haupt40.hel");
    // Below the visible screen: the menu still takes its keys.
    ShowMenu(p, 45, 26, 2, 1, 14, 1, 0, 7, d.MainMenu, 2, 9);
  }
  d.MainMenuShown = true;
}

void HideMainMenu(Program& p) {
  DriverState& d = p.driver;
  HideMenu(p, d.MainMenu);
  d.MainMenuShown = false;
  if (d.StatusWindow != 0) CloseWindow(p, d.StatusWindow);
  if (d.SubpageWindow != 0) CloseWindow(p, d.SubpageWindow);
}

void EnterPageNumber(Program& p, uint16_t x, uint16_t y, PageNumber& page, KeyCode& key) {
  WindowHandle w = OpenWindow(p, x, y, 16, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 313));
  CharSet allowed;
  allowed.Add('*');
  allowed.AddRange('0', '9');
  allowed.AddRange('A', 'F');
  allowed.AddRange('a', 'f');
  bool ok = false;
  do {
    std::string text = page;
    EditCharset(p, w, 1, 3, 14, allowed, text, key);
    if (key == kKeyEnter) {
      text.resize(3, ' ');
      ok = IsPageInputChar(text[0], '8') && IsPageInputChar(text[1], '0') &&
           IsPageInputChar(text[2], '0');
      if (ok)
        page = text;
      else
        ShowError(p, 48, y + 3, 4);
    }
  } while (!ok && key != kKeyEsc);
  CloseWindow(p, w);
}

void RunMainMenuLine(Program& p, uint16_t line) {
  DriverState& d = p.driver;
  switch (line) {
    case 1:
      NextPage(p);
      break;
    case 2:
      PreviousPage(p);
      break;
    case 3:
      StepSubpage(p, +1);
      break;
    case 4:
      StepSubpage(p, -1);
      break;
    case 5:
      if (d.CurrentPage >= "100") {
        d.SubpageCount = kFetchAgain;
        GoToPage(p, "000");
      }
      break;
    case 6: {
      // Without a title list the key stays this menu's Enter, so the current
      // page is selected again after the message.
      KeyCode key = kKeyEnter;
      {
        RaisedIn40Columns raised(p);
        ChooseFromTitleList(p, 54, 3, 16, p.acquisition.CurrentStation, d.CurrentPage, key);
      }
      if (key == kKeyEnter) GoToPage(p, d.CurrentPage);
      break;
    }
    case 7:
      if (d.PageStatus == 0) {
        DecoderToggleReveal(p);
        ShowPage(p, d.CurrentSubpage);
      }
      break;
    case 8: {
      RaisedIn40Columns raised(p);
      ShowStatistics(p, 44, 7);
      break;
    }
    case 9:
      if (d.PageStatus == 0) {
        RaisedIn40Columns raised(p);
        if (AskYesNo(p, 51, 11, 15, 5, 0, 7, 2, 2, false, MenuText(p, 330)))
          PrintSubpages(p, 1, d.SubpageCount);
      } else {
        PageNotOnShow(p);
      }
      break;
    case 10:
      if (d.PageStatus == 0) {
        // In 40 columns the dialog lies over the page, which the background
        // collection may redraw meanwhile.
        RaisedIn40Columns raised(p);
        TextExportDialog(p, d.ExportFileName, d.CurrentPage, d.SubpageCount);
      } else {
        PageNotOnShow(p);
      }
      break;
    case 11:
      if (d.CurrentPage >= "100") {
        bool yes;
        {
          RaisedIn40Columns raised(p);
          yes = AskYesNo(p, 53, 14, 15, 4, 0, 7, 2, 2, true, MenuText(p, 301) + " ?");
        }
        if (yes) {
          AcquisitionReset(p, true);
          GoToPage(p, d.CurrentPage);
        }
      }
      break;
    case 12:
      ShowMainMenu(p, GetVideoMode(p) == 3 ? 1 : 3);
      ShowMemoryPages(p);
      GoToPage(p, "000");
      break;
    case 13:
      PagesMenuLine(p);
      break;
    case 14:
      RunIn80Columns(p, SpecialMenu);
      break;
    case 15:
      RunIn80Columns(p, SetupDialogWithoutKeys);
      break;
    case 16:
      p.display.PageCovered = true;
      ShowHelp(p, 3, 2, 18);
      p.display.PageCovered = false;
      GoToPage(p, "000");
      break;
    default:
      break;
  }
}

void MainMenuLoop(Program& p) {
  DriverState& d = p.driver;
  PushHelp(p, "Haupt.Hel");
  d.MainMenuLine = 1;
  d.ExportFileName = " ";

  if (p.settings.SetupMissing) {
    ShowMessage(p, 42, 11, 6);
    SetupDialog(p, kFirstStartKeys);
    d.MainMenuShown = true;
    GoToPage(p, d.CurrentPage);
    d.MainMenuShown = false;
  }

  for (;;) {
    if (!d.MainMenuShown) ShowMainMenu(p, d.ScreenMode);
    if (d.SubpageWindow == 0 && d.StatusWindow == 0) UpdateStatusWindow(p);
    KeyCode key = 0;
    MenuSelect(p, d.MainMenu, KeySet{kKeyEnter, kKeyEsc, kKeyGlobal}, d.MainMenuLine, key);
    if (key == kKeyEnter) {
      RunMainMenuLine(p, d.MainMenuLine);
    } else if (key == kKeyGlobal) {
      TypedMagazineDigit(p);
    } else if (key == kKeyEsc) {
      if (QuitQuestion(p)) {
        PopHelp(p);
        return;
      }
    }
  }
}

}  // namespace miralux
