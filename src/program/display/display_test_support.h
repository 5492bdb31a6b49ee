// A Program on an emulated PC in text mode 3 (80 x 25, white on black), for
// the tests of what the display code draws.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "pc/machine.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace miralux::testing {

class ScreenProgramTest : public ::testing::Test {
 protected:
  ScreenProgramTest() {
    pc::MachineConfig config;
    config.home = std::filesystem::temp_directory_path();
    machine_ = std::make_unique<pc::Machine>(config);
    p_ = std::make_unique<Program>(*machine_);
    SetScreenMode(*p_, 3, 15, 0);
  }

  Program& p() { return *p_; }

  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Program> p_;
};

}  // namespace miralux::testing
