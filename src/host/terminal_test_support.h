// A curses screen on a temporary file instead of a terminal, for tests and
// benchmarks of what the terminal front end sends: the file receives exactly
// the bytes a terminal would.
#pragma once

#include <curses.h>

#include <cstdio>
#include <string>

namespace host {

class CursesOnFile {
 public:
  // `type` is a terminfo name; the screen is `columns` x `lines`.
  explicit CursesOnFile(const char* type = "xterm-256color", int columns = 80, int lines = 25);
  ~CursesOnFile();
  CursesOnFile(const CursesOnFile&) = delete;
  CursesOnFile& operator=(const CursesOnFile&) = delete;

  bool ok() const { return screen_ != nullptr; }
  // Bytes sent to the "terminal" so far.
  long BytesWritten() const;
  // What curses believes a cell holds: its character and its colours.
  wchar_t CharAt(int row, int column) const;
  std::wstring Row(int row, int from, int count) const;
  // Foreground and background colour numbers of the cell's colour pair.
  std::pair<int, int> ColorsAt(int row, int column) const;
  attr_t AttrsAt(int row, int column) const;

 private:
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
};

}  // namespace host
