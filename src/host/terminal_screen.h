// Keeps a curses screen showing the emulated text screen: works out what
// each of the 80 x 25 terminal cells should hold (a 40-column cell takes two)
// and hands curses only the cells that differ from what it drew last, so an
// unchanged screen costs no output at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/glyphs.h"
#include "host/screen_frame.h"
#include "host/terminal_colors.h"
#include "host/terminal_fallback.h"

namespace host {

class TerminalScreen {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = ScreenFrame::kRows;

  // Draws on the current curses screen (stdscr) in the colours the
  // terminal has (started by StartColors), or in `mode` where given.
  TerminalScreen();
  explicit TerminalScreen(ColorMode mode);
  // The characters the terminal can draw (by default: sextants when the C
  // library knows them, else quadrants).
  void set_repertoire(TerminalRepertoire repertoire);
  // The same choice as the default, from the terminal type and locale.
  static TerminalRepertoire RepertoireFor(const std::string& term, bool utf8_locale);

  // Starts curses colours where the terminal has them; the mode they allow.
  static ColorMode StartColors();

  // Brings the terminal up to date. `blink_visible` is the blink phase.
  // Returns whether anything had to be sent to the terminal.
  bool Draw(const ScreenFrame& frame, const GlyphMap& glyphs, bool blink_visible);

  // Forgets what the terminal shows (after a resize, or when something else
  // wrote to it): the next Draw repaints every cell.
  void Invalidate();

  // Whether the last Draw found a terminal too small and asked for more room.
  bool too_small() const { return too_small_; }

  ColorMode mode() const { return mode_; }

  // Text asking for a larger window, for a terminal of the given size.
  static std::string TooSmallMessage(int columns, int lines);

 private:
  struct Cell {
    char32_t character = 0;     // 0: unknown, forces a redraw
    bool line_drawing = false;  // a letter of the terminal's line-drawing set
    TerminalColors colors;
    bool operator==(const Cell&) const = default;
  };

  Cell Wanted(const ScreenFrame& frame, const GlyphMap& glyphs, bool blink_visible, int column,
              int row) const;
  int PairFor(const TerminalColors& colors);
  void Put(int column, int row, const Cell& cell);
  void ShowTooSmall();

  ColorMode mode_;
  TerminalRepertoire repertoire_;
  // Letters of the line-drawing set this terminal has (its acsc).
  std::array<bool, 128> line_drawing_{};
  std::vector<Cell> shown_;
  std::unordered_map<uint64_t, int> pairs_;
  int next_pair_ = 1;
  bool too_small_ = false;
  int too_small_columns_ = 0, too_small_lines_ = 0;
  int cursor_shown_ = -1;  // curses cursor visibility last set; -1 unknown
  int cursor_column_ = -1, cursor_row_ = -1;
};

}  // namespace host
