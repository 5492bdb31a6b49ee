// The PC's 16 text colours on a terminal: exact RGB where the terminal takes
// direct colour, else the 16 (or 8) ANSI colours, whose order differs from
// the PC's (ANSI counts red, green, blue upwards; the PC blue, green, red).
#pragma once

#include <array>
#include <string>

#include "host/screen_frame.h"

namespace host {

enum class ColorMode { kMonochrome, kAnsi8, kAnsi16, kDirect };

// The mode a terminal with `colors` colours (the terminfo count) supports.
ColorMode ColorModeForColors(int colors);

// The terminal type to open so that direct colour is used when the terminal
// announces it (COLORTERM=truecolor or 24bit) but its TERM names a 256-colour
// type: e.g. "xterm-direct" for "xterm-256color". `exists` says whether the
// system knows a terminal type. Returns `term` when there is nothing better.
std::string TerminalTypeFor(const std::string& term, const std::string& colorterm,
                            bool (*exists)(const std::string&));

// PC colour number 0..15 as ANSI colour number 0..15.
constexpr int PcToAnsi(int colour) {
  return (colour & 0x0A) | (colour & 1) << 2 | (colour & 4) >> 2;
}

// A cell's colours as the terminal is told them: colour numbers (RGB packed
// as 0xRRGGBB in direct mode, -1 for the terminal's default) and attributes.
struct TerminalColors {
  int fg = -1, bg = -1;
  bool bold = false;     // 8-colour terminals show bright foregrounds bold
  bool reverse = false;  // monochrome terminals show light backgrounds reversed
  bool operator==(const TerminalColors&) const = default;
};

TerminalColors TranslateColors(ColorMode mode, const std::array<Rgb, 16>& palette, int fg, int bg);

}  // namespace host
