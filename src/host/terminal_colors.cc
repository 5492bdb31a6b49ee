/*
 * Decides how the PC's 16 colours are sent to a terminal. The terminal type is picked first, its
 * colour count then gives a mode, and TranslateColors turns each cell's colour pair into numbers
 * and attributes for that mode.
 */
#include "host/terminal_colors.h"

namespace host {

ColorMode ColorModeForColors(int colors) {
  if (colors >= 0x1000000) return ColorMode::kDirect;
  if (colors >= 16) return ColorMode::kAnsi16;
  if (colors >= 8) return ColorMode::kAnsi8;
  return ColorMode::kMonochrome;
}

std::string TerminalTypeFor(const std::string& term, const std::string& colorterm,
                            bool (*exists)(const std::string&)) {
  if (colorterm != "truecolor" && colorterm != "24bit") return term;
  if (term.ends_with("-direct")) return term;
  std::string base = term;
  for (const char* suffix : {"-256color", "-88color", "-color"}) {
    if (base.ends_with(suffix)) {
      base.resize(base.size() - std::string(suffix).size());
      break;
    }
  }
  if (exists(base + "-direct")) return base + "-direct";
  return term;
}

TerminalColors TranslateColors(ColorMode mode, const std::array<Rgb, 16>& palette, int fg, int bg) {
  TerminalColors out;
  switch (mode) {
    case ColorMode::kDirect: {
      auto pack = [](Rgb c) { return c.r << 16 | c.g << 8 | c.b; };
      out.fg = pack(palette[fg]);
      out.bg = pack(palette[bg]);
      break;
    }
    case ColorMode::kAnsi16:
      out.fg = PcToAnsi(fg);
      out.bg = PcToAnsi(bg);
      break;
    case ColorMode::kAnsi8:
      // Bold stands in for the brightness bit: colour 12 becomes ANSI 1 plus bold. A background
      // has no such substitute, so 12 there is shown as 4.
      out.fg = PcToAnsi(fg & 7);
      out.bg = PcToAnsi(bg & 7);
      out.bold = (fg & 8) != 0;
      break;
    case ColorMode::kMonochrome: {
      auto light = [&](int c) {
        const Rgb& rgb = palette[c];
        // The weights add up to 10, so this asks whether the weighted brightness exceeds 0x80.
        return rgb.r * 3 + rgb.g * 6 + rgb.b > 0x80 * 10;
      };
      out.reverse = light(bg) && !light(fg);
      out.bold = (fg & 8) != 0 && !out.reverse;
      break;
    }
  }
  return out;
}

}  // namespace host
