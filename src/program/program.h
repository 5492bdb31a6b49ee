// The whole program's state: one plain state struct per subsystem and the
// machine the program runs on. Operations are free functions taking a
// Program&; many programs can live in one process.
#pragma once

#include "pc/machine.h"
#include "program/acquisition/acquisition_state.h"
#include "program/acquisition/fast_collection.h"
#include "program/display/display_state.h"
#include "program/driver/driver_state.h"
#include "program/files/files_state.h"
#include "program/hardware/hardware_state.h"
#include "program/menus/menus_state.h"
#include "program/setup/settings.h"
#include "program/ui/ui_state.h"

namespace miralux {

struct Program {
  explicit Program(pc::Machine& m) : machine(m) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pc::Machine& machine;
  Settings settings;
  DriverState driver;
  HardwareState hardware;
  AcquisitionState acquisition;
  FastCollectionState fast;
  DisplayState display;
  UiState ui;
  FilesState files;
  MenusState menus;
};

}  // namespace miralux
