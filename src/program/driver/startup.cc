#include "program/driver/startup.h"

#include <memory>

#include "program/acquisition/acquisition_init.h"
#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_request.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"
#include "program/driver/main_menu.h"
#include "program/files/printing.h"
#include "program/files/station_table.h"
#include "program/hardware/decoder.h"
#include "program/hardware/display_adapter.h"
#include "program/program.h"
#include "program/setup/setup_file.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/toolkit.h"
#include "program/ui/windows.h"

namespace miralux {

int RunMiralux(pc::Machine& machine) {
  // The program's state is large (page tables, window and menu tables);
  // it lives on the heap rather than on the caller's stack.
  auto program = std::make_unique<Program>(machine);
  Program& p = *program;
  PrinterOpen(p);
  ToolkitInit(p);
  LoadTextResources(p);
  InitProgramState(p);
  RunProgram(p);
  return 0;
}

void InitProgramState(Program& p) {
  DriverState& d = p.driver;
  AcquisitionState& a = p.acquisition;
  LoadSetup(p);
  SetDisplayMode(p, 3);
  p.hardware.RegisterShadow.fill(0);
  d.CurrentPage = "---";
  d.CurrentSubpage = 1;
  d.SubpageCount = 1;
  d.StatusWindow = 0;
  d.SubpageWindow = 0;
  a.QueuedPages.clear();
  d.PageStatus = 4;
  a.SubpageCapacity = p.settings.MaxSubpages;
  for (PageMemoryRecord& record : a.records) record.requestedPage = "000";
  d.MainMenuShown = false;
  a.StationQuestionOpen = false;
  a.ScanQuestionOpen = false;
  ResetStationSettings(p);
  a.AlarmWindow = 0;
  a.AlarmActive = false;
  a.ClockChangeTime = ClockSeconds(p);
  p.display.PageCovered = false;
  p.display.RenderPending = false;
  a.CurrentStation.clear();
  a.StationNameLength = 0;
  d.InfoWindow = OpenWindow(p, 1, 2, 40, 23, 15, 0, 0, 7);
  StationTableLoad(p);
}

void RunProgram(Program& p) {
  DriverState& d = p.driver;
  d.MainWindow = OpenWindow(p, 41, 1, 40, 25, 14, 7, 0, 0);
  d.StartupVideoMode = p.machine.StartupVideoMode();
  d.MainMenu = DefineMenuFromTable(p, 31, 16, 1);
  d.ScreenMode = 3;
  SetGlobalKeys(p, "1,2,3,4,5,6,7,8");
  d.SubpageCount = 1;

  const bool found = AcquisitionInit(p, true);
  // From now on every key wait runs the acquisition poll.
  InstallIdleHook(p);
  if (found) {
    // The banner stands in the extra row of the decoder's page memory 0.
    DecoderWriteText(p, 0, 24, 6, Banner);
    d.CurrentPage = "100";
    // A first start shows page 100 after the setup dialog instead.
    if (!p.settings.SetupMissing) {
      d.MainMenuShown = true;
      GoToPage(p, d.CurrentPage);
      d.MainMenuShown = false;
    }
    p.machine.StartupDone();
  } else {
    d.PageStatus = 2;
    p.machine.StartupDone();
    ShowError(p, 20, 11, 3);
  }

  MainMenuLoop(p);

  FreeAllMenus(p);
  ReleaseStores(p);
  FreeGlobalKeys(p);
  p.machine.SetVideoMode(static_cast<uint8_t>(d.StartupVideoMode));
}

}  // namespace miralux
