/*
 * Turns a frame of character and attribute bytes into curses output by comparing each wanted
 * terminal cell with a record of what was drawn last. Draw asks Wanted for a cell's final
 * character and colours, hands differing cells to Put, which takes a colour pair from PairFor, and
 * then settles the cursor before one doupdate. Invalidate blanks the record, so a new repertoire,
 * a pair reset or a window that was too small leads to a repaint. Curses must be running before
 * construction, since the constructors query terminfo and set options on stdscr.
 */
#include "host/terminal_screen.h"

#include <curses.h>

#include <cwchar>

namespace host {

ColorMode TerminalScreen::StartColors() {
  // COLORS has no useful value until start_color has succeeded, so this check has to come before
  // the next line.
  if (!has_colors() || start_color() == ERR) return ColorMode::kMonochrome;
  return ColorModeForColors(COLORS);
}

TerminalScreen::TerminalScreen() : TerminalScreen(StartColors()) {}

namespace {

// wcwidth gives -1 for a character the current locale does not know as printable, so the locale
// must be set before this is asked.
bool LibcHasSextants() { return wcwidth(static_cast<wchar_t>(0x1FB00)) == 1; }

// What a line-drawing letter looks like in plain ASCII, for a terminal that
// lacks it.
char AsciiLineDrawing(char letter) {
  switch (letter) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
      return ':';
    case '0':
    case 'g':
      return '#';
    case 'f':
      return '\'';
    case 'y':
      return '<';
    case 'z':
      return '>';
    case '~':
      return 'o';
    case '}':
      return 'f';
    default:
      // Corners, tees and crossings all become '+', and so does a letter not listed here.
      return '+';
  }
}

}  // namespace

TerminalRepertoire TerminalScreen::RepertoireFor(const std::string& term, bool utf8_locale) {
  return host::RepertoireFor(term, utf8_locale, LibcHasSextants());
}

void TerminalScreen::set_repertoire(TerminalRepertoire repertoire) {
  repertoire_ = repertoire;
  Invalidate();
}

TerminalScreen::TerminalScreen(ColorMode mode)
    : mode_(mode),
      repertoire_(LibcHasSextants() ? TerminalRepertoire::kSextants
                                    : TerminalRepertoire::kQuadrants),
      shown_(kWidth * kHeight) {
  // Pairs of (VT100 letter, this terminal's character) the terminal can draw.
  const char* acsc = tigetstr(const_cast<char*>("acsc"));
  // tigetstr answers null for an absent capability and -1 for a name that is not a string
  // capability; neither may be read as text.
  if (acsc != nullptr && acsc != reinterpret_cast<char*>(-1)) {
    // Only the first letter of each pair is recorded: "qqxx" marks q and x. Testing both
    // characters stops at an unpaired last one.
    for (const char* p = acsc; p[0] && p[1]; p += 2)
      if (static_cast<unsigned char>(p[0]) < 128)
        line_drawing_[static_cast<unsigned char>(p[0])] = true;
  }
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
}

void TerminalScreen::Invalidate() {
  std::fill(shown_.begin(), shown_.end(), Cell{});
  // -1 equals neither 0 nor 1, so the next refresh in Draw sets the cursor's visibility afresh.
  cursor_shown_ = -1;
  // Without this curses would trust its own idea of the terminal and skip cells that something
  // else has overwritten.
  clearok(curscr, TRUE);
}

std::string TerminalScreen::TooSmallMessage(int columns, int lines) {
  return "Please make this window at least " + std::to_string(kWidth) + " x " +
         std::to_string(kHeight) + " characters (now " + std::to_string(columns) + " x " +
         std::to_string(lines) + ").";
}

void TerminalScreen::ShowTooSmall() {
  // The message depends only on the size, so repeated draws at the same size send nothing.
  if (too_small_ && too_small_columns_ == COLS && too_small_lines_ == LINES) return;
  too_small_ = true;
  too_small_columns_ = COLS;
  too_small_lines_ = LINES;
  Invalidate();
  attrset(A_NORMAL);
  erase();
  // Word-wrapped over as many lines as the width needs, from the top left.
  const std::string message = TooSmallMessage(COLS, LINES);
  int row = 0;
  std::string line;
  auto flush = [&] {
    mvaddnstr(row++, 0, line.c_str(), COLS);
    line.clear();
  };
  for (size_t start = 0; start < message.size();) {
    size_t end = message.find(' ', start);
    if (end == std::string::npos) end = message.size();
    const std::string word = message.substr(start, end - start);
    // The 1 is the joining space. At 61 x 20 the first row ends with "(now 61 x", exactly 61
    // characters, and "20)." moves to the second.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > COLS) flush();
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) flush();
  curs_set(0);
  refresh();
}

TerminalScreen::Cell TerminalScreen::Wanted(const ScreenFrame& frame, const GlyphMap& glyphs,
                                            bool blink_visible, int column, int row) const {
  const bool wide = frame.columns == 40;
  // In 40-column mode terminal columns 6 and 7 both show frame column 3, as its left and right
  // half.
  const int pc_column = wide ? column / 2 : column;
  const uint8_t code = frame.Char(pc_column, row);
  const uint8_t attr = frame.Attr(pc_column, row);
  const int fg = attr & 0x0F;
  // With blinking on, bit 7 is the blink flag and leaves three bits of background: 0x9E gives 1,
  // but 9 with blinking off.
  const int bg = frame.blink_enabled ? (attr >> 4) & 0x07 : attr >> 4;
  Cell cell;
  cell.character = wide ? WideCellCharacters(glyphs, code)[column % 2] : glyphs.character[code];
  const TerminalGlyph shown = GlyphFor(repertoire_, cell.character);
  cell.character = shown.character;
  cell.line_drawing = shown.line_drawing;
  cell.colors = TranslateColors(mode_, frame.palette, fg, bg);
  const bool blinked_off = frame.blink_enabled && (attr & 0x80) && !blink_visible;
  // Palette values are compared, not indexes, so two different indexes set to the same colour also
  // hide the text.
  const bool invisible = frame.palette[fg] == frame.palette[bg];
  if (blinked_off || invisible) {
    // Only the background shows; a neutral foreground saves colour pairs.
    cell.character = U' ';
    cell.line_drawing = false;
    cell.colors = TranslateColors(mode_, frame.palette, bg == 7 ? 0 : 7, bg);
  }
  return cell;
}

int TerminalScreen::PairFor(const TerminalColors& colors) {
  if (mode_ == ColorMode::kMonochrome) return 0;
  // Going through uint32_t keeps a negative background from sign-extending over the foreground
  // half of the key.
  const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(colors.fg)) << 32 |
                       static_cast<uint32_t>(colors.bg);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  if (next_pair_ >= COLOR_PAIRS) {
    // Out of pairs (a palette that keeps changing): start over and repaint.
    reset_color_pairs();
    pairs_.clear();
    // Numbering starts at 1 because curses reserves pair 0 for the default colours.
    next_pair_ = 1;
    Invalidate();
  }
  const int pair = next_pair_++;
  init_extended_pair(pair, colors.fg, colors.bg);
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalScreen::Put(int column, int row, const Cell& cell) {
  int pair = PairFor(cell.colors);
  attr_t attrs = A_NORMAL;
  if (cell.colors.bold) attrs |= A_BOLD;
  if (cell.colors.reverse) attrs |= A_REVERSE;
  wchar_t text[CCHARW_MAX + 1] = {static_cast<wchar_t>(cell.character), L'\0'};
  if (cell.line_drawing) {
    // The terminal's own line-drawing character, or an ASCII look-alike for
    // one it lacks (curses would send Unicode for that).
    const auto letter = static_cast<unsigned char>(cell.character);
    // The bound protects the 128-entry table. With A_ALTCHARSET curses translates the letter
    // through the terminal's acsc.
    if (letter < 128 && line_drawing_[letter])
      attrs |= A_ALTCHARSET;
    else
      text[0] = static_cast<wchar_t>(AsciiLineDrawing(static_cast<char>(letter)));
  }
  cchar_t cc;
  // ncurses takes the pair from the int behind the last argument instead of the short before it,
  // so numbers too large for a short work.
  setcchar(&cc, text, attrs, 0, &pair);
  // The bottom right cell cannot move the cursor on; curses still draws it.
  mvadd_wch(row, column, &cc);
}

bool TerminalScreen::Draw(const ScreenFrame& frame, const GlyphMap& glyphs, bool blink_visible) {
  if (COLS < kWidth || LINES < kHeight) {
    // Worked out before ShowTooSmall, which overwrites the remembered size.
    const bool first = !too_small_ || too_small_columns_ != COLS || too_small_lines_ != LINES;
    ShowTooSmall();
    return first;
  }
  if (too_small_) {
    too_small_ = false;
    // Removes the message from stdscr; the record is then cleared so that each cell is put again.
    erase();
    Invalidate();
  }
  bool changed = false;
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      const Cell cell = Wanted(frame, glyphs, blink_visible, column, row);
      Cell& shown = shown_[row * kWidth + column];
      if (cell == shown) continue;
      // Pairs may be reset while drawing, which clears `shown_`: draw this
      // cell first, then record it.
      Put(column, row, cell);
      shown = cell;
      changed = true;
    }
  }
  // 2 for 40 columns and 1 for 80, so a cursor in frame column 3 lands in terminal column 6 or 3.
  const int scale = kWidth / frame.columns;
  const bool cursor =
      frame.cursor_visible && frame.cursor_column < frame.columns && frame.cursor_row < kHeight;
  const int cursor_column = frame.cursor_column * scale, cursor_row = frame.cursor_row;
  if (cursor != (cursor_shown_ == 1) ||
      (cursor && (cursor_column != cursor_column_ || cursor_row != cursor_row_))) {
    changed = true;
  }
  if (!changed) return false;
  // With the cursor hidden curses may leave the real one wherever output
  // ended, which saves moving it.
  leaveok(stdscr, cursor ? FALSE : TRUE);
  if (cursor) move(cursor_row, cursor_column);
  // Only stages the window, including its cursor position, which is why the move comes first;
  // doupdate does the writing.
  wnoutrefresh(stdscr);
  if (cursor_shown_ != (cursor ? 1 : 0)) {
    curs_set(cursor ? 1 : 0);
    cursor_shown_ = cursor ? 1 : 0;
  }
  cursor_column_ = cursor_column;
  cursor_row_ = cursor_row;
  doupdate();
  return true;
}

}  // namespace host
