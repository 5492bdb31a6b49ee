// The setup file "setup.vtx": 31 text lines holding every setting, read once
// at start and written when the user saves the settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program/setup/settings.h"

namespace miralux {

struct Program;

constexpr int kSetupLines = 31;

// A number line: leading blanks, an optional sign, then decimal digits or
// "$" and hexadecimal digits up to the end of the line. Anything else, or a
// value beyond 32 bits, reads as 0.
int32_t SetupNumber(std::string_view line);

// The settings from the lines of a setup file; missing lines read as empty.
// Settings the file does not hold (BasePort with the "LPT" interface, the
// derived flags) keep their values in `settings`.
void ApplySetupLines(const std::vector<std::string>& lines, Settings& settings);
// The 31 lines that SaveSetup writes.
std::vector<std::string> SetupFileLines(const Settings& settings);

// Reads "setup.vtx" into the settings, or on a first run (no file) sets the
// defaults with the current directory as page file directory and writes
// them. A page file directory that no longer exists becomes the current one.
void LoadSetup(Program& p);
// Writes "setup.vtx" from the settings; ends the program (exit code 1) after
// an error box when the file cannot be written. The old file stays intact.
void SaveSetup(Program& p);

}  // namespace miralux
