// Any setup file loads: short, junk, huge or "$" numbers, long lines.
#include <cstddef>
#include <cstdint>

#include "program/files/fuzz_rig.h"
#include "program/setup/setup_file.h"

using namespace miralux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& rig = fuzzing::FuzzRig::Get();
  rig.WriteFile("setup.vtx", data, size);
  Program& p = rig.program();
  LoadSetup(p);
  const Settings& s = p.settings;
  if (s.SetupMissing) __builtin_trap();
  if (s.MaxSubpages < 12 || s.MaxSubpages > 60) __builtin_trap();
  if (s.PageFileDirectory.size() > 255) __builtin_trap();
  if (s.AlarmEnabled != (s.SignalAlarmSeconds > 0)) __builtin_trap();
  if (s.InterfaceLpt + s.InterfaceElv + s.InterfaceQz + s.InterfacePort > 1) __builtin_trap();
  // What is loaded saves as 30 lines and loads back the same.
  const auto lines = SetupFileLines(s);
  if (lines.size() != kSetupLines) __builtin_trap();
  Settings again = s;
  ApplySetupLines(lines, again);
  if (SetupFileLines(again) != lines) __builtin_trap();
  return 0;
}
