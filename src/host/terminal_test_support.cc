/*
 * Runs curses against a temporary file so that output can be counted and cells read back without a
 * terminal. The constructor sets locale and size before newterm, and the readers then query
 * stdscr. The destructor ends curses before closing the streams, because endwin still writes to
 * them.
 */
#include "host/terminal_test_support.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>

namespace host {

CursesOnFile::CursesOnFile(const char* type, int columns, int lines) {
  // Curses settles on UTF-8 output when the screen is made.
  std::setlocale(LC_ALL, "C.UTF-8");
  // A file cannot report a window size, so curses takes it from these variables while newterm
  // runs.
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  setenv("LINES", std::to_string(lines).c_str(), 1);
  out_ = std::tmpfile();
  in_ = std::fopen("/dev/null", "r");
  // An unknown terminal type leaves screen_ null, which ok() reports.
  if (out_ && in_) screen_ = newterm(type, out_, in_);
  unsetenv("COLUMNS");
  unsetenv("LINES");
  if (screen_) {
    set_term(screen_);
    noecho();
    cbreak();
  }
}

CursesOnFile::~CursesOnFile() {
  if (screen_) {
    endwin();
    delscreen(screen_);
  }
  if (out_) std::fclose(out_);
  if (in_) std::fclose(in_);
}

long CursesOnFile::BytesWritten() const {
  // Bytes still in the stdio buffer would be missing from the file size.
  std::fflush(out_);
  struct stat st;
  return fstat(fileno(out_), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

wchar_t CursesOnFile::CharAt(int row, int column) const {
  cchar_t cc;
  if (mvwin_wch(stdscr, row, column, &cc) == ERR) return 0;
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs;
  short pair;
  getcchar(&cc, text, &attrs, &pair, nullptr);
  return text[0];
}

std::wstring CursesOnFile::Row(int row, int from, int count) const {
  std::wstring text;
  for (int column = from; column < from + count; ++column) text += CharAt(row, column);
  return text;
}

std::pair<int, int> CursesOnFile::ColorsAt(int row, int column) const {
  cchar_t cc;
  mvwin_wch(stdscr, row, column, &cc);
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs;
  short short_pair;
  int pair = 0;
  // The int receives the full pair number, which may not fit the short.
  getcchar(&cc, text, &attrs, &short_pair, &pair);
  int fg = -1, bg = -1;
  extended_pair_content(pair, &fg, &bg);
  return {fg, bg};
}

attr_t CursesOnFile::AttrsAt(int row, int column) const {
  cchar_t cc;
  mvwin_wch(stdscr, row, column, &cc);
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs = 0;
  short pair;
  getcchar(&cc, text, &attrs, &pair, nullptr);
  // Drops the colour pair bits so that the result compares directly with A_NORMAL or A_BOLD.
  return attrs & ~A_COLOR;
}

}  // namespace host
