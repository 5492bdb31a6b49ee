/*
 * Fills the text tables from numbered-line files, shows their entries in boxes and stops the
 * program on fatal errors. LoadTable reads a whole file, ReadNumberedLine splits each line, and
 * the accessors hand out entries by number. ShowMessage and ShowError build on MessageBox, which
 * takes its bottom line from WindowTexts. LoadTextResources does not fill that table, so
 * LoadWindowTexts has to run as well before the boxes have their full text.
 */
#include "program/ui/texts.h"

#include <cstdio>
#include <vector>

#include "program/program.h"
#include "program/ui/decimal.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/text_file.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

template <size_t N>
const std::string& Entry(const std::array<std::string, N>& table, int n) {
  // Callers get a reference, so the empty result must outlive the call.
  static const std::string kEmpty;
  return n >= 0 && n < static_cast<int>(N) ? table[n] : kEmpty;
}

// Fills a table from a numbered-line file. The last entry can never be set.
template <size_t N>
void LoadTable(Program& p, const std::string& fileName, std::array<std::string, N>& table,
               size_t length) {
  // Entries the new file does not mention end up empty instead of keeping text from an earlier
  // load.
  for (std::string& entry : table) entry.clear();
  std::vector<std::string> lines;
  if (!ReadTextFile(p, fileName, lines)) {
    pc::Machine& m = p.machine;
    m.ConsoleClear();
    m.ConsoleGotoXY(10, 10);
    m.ConsoleWrite("!!!!!!!!!!!!!!!!!  Programmabbruch !!!!!!!!!!!!!!!\r\n", p.ui.ConsoleAttribute);
    m.ConsoleGotoXY(10, 12);
    m.ConsoleWrite("Datei : " + fileName + " nicht gefunden \r\n", p.ui.ConsoleAttribute);
    m.Terminate(1);
  }
  for (const std::string& line : lines) {
    const NumberedLine entry = ReadNumberedLine(line);
    // Lines that set nothing carry 9999 and fail this range check; when a number appears twice,
    // the later line wins.
    if (entry.number >= 0 && entry.number < static_cast<int32_t>(N) - 1) {
      table[entry.number] = entry.text.substr(0, length);
    }
  }
}

}  // namespace

NumberedLine ReadNumberedLine(std::string_view line) {
  NumberedLine result;
  if (line.size() <= 2) return result;
  size_t stop = 0;
  // For "12 Text" stop is 2, so the text starts at index 3; "123" alone has stop 3, equal to its
  // size, and sets nothing.
  const std::optional<int32_t> number = ReadDecimalPrefix(line, stop);
  // The number must be followed by a separator, which is dropped.
  if (!number || stop >= line.size()) return result;
  result.number = *number;
  result.text = std::string(line.substr(stop + 1));
  return result;
}

void LoadWindowTexts(Program& p, const std::string& fileName) {
  LoadTable(p, fileName, p.ui.WindowTexts, 76);
}

void LoadTextResources(Program& p) {
  LoadTable(p, "ERRTEXTE.MLX", p.ui.ErrorTexts, 40);
  LoadTable(p, "MELDETXT.MLX", p.ui.MessageTexts, 40);
  LoadTable(p, "VTMENUE.MLX", p.ui.MenuTexts, 40);
  p.display.PageCovered = false;
}

const std::string& ErrorText(const Program& p, int n) { return Entry(p.ui.ErrorTexts, n); }
const std::string& MessageText(const Program& p, int n) { return Entry(p.ui.MessageTexts, n); }
const std::string& WindowText(const Program& p, int n) { return Entry(p.ui.WindowTexts, n); }

void MessageBox(Program& p, uint16_t x, uint16_t y, uint8_t fg, uint8_t bg, int8_t shadow,
                uint8_t frame, const std::string& title, const std::string& text) {
  // A text of up to 22 characters gets the minimum width of 26; one of 30 gets 34.
  const uint16_t width = static_cast<uint16_t>(text.size() > 22 ? text.size() + 4 : 26);
  WindowHandle window = OpenWindow(p, x, y, width, 5, fg, bg, shadow, frame);
  WriteFrameText(p, window, 1, title);
  WriteCenteredInWindow(p, window, 2, text);
  WriteFrameText(p, window, 4, WindowText(p, 2));
  GetKey(p);
  CloseWindow(p, window);
}

void ShowMessage(Program& p, uint16_t x, uint16_t y, int n) {
  // Entry 0 of the table serves as the title, so n is normally 1 or more.
  MessageBox(p, x, y, 15, 1, 2, 11, MessageText(p, 0), MessageText(p, n));
}

void ShowError(Program& p, uint16_t x, uint16_t y, int n) {
  MessageBox(p, x, y, 15, 1, 2, 11, ErrorText(p, 0), ErrorText(p, n));
}

WindowHandle OpenNoticeBox(Program& p, uint16_t x, uint16_t y, const std::string& title,
                           const std::string& text) {
  size_t width = text.size() + 4;
  // The title needs only two cells beside it: a 10-character text gives width 14, where a
  // 12-character title still fits, while one of 13 widens the box to 17.
  if (title.size() + 2 > width) width = title.size() + 4;
  const WindowHandle window = OpenWindow(p, x, y, static_cast<uint16_t>(width), 5, 14, 3, 2, 2);
  WriteFrameText(p, window, 1, title);
  WriteCenteredInWindow(p, window, 2, text);
  return window;
}

void FatalToolkitError(Program& p, const std::string& text) {
  FreeAllMenus(p);
  MessageBox(p, 5, 10, 15, 4, 2, 2, WindowText(p, 0), text);
  p.machine.Terminate(0);
}

void CheckIoResult(Program& p, int ioResult) {
  if (ioResult == 0) return;
  // Comes before the output so that the message appears in the built-in font.
  p.machine.LoadRomFont();
  char number[16];
  std::snprintf(number, sizeof number, "%3d", ioResult);
  p.machine.ConsoleWrite(std::string("Dateifehler : ") + number, p.ui.ConsoleAttribute);
  // The console sounds the bell character rather than showing it.
  p.machine.Tone(800, 200);
  p.machine.ConsoleWrite("\r\n", p.ui.ConsoleAttribute);
  p.machine.Terminate(1);
}

}  // namespace miralux
