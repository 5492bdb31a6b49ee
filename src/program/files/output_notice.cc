/*
 * Builds the text for a finished export or print job, cuts it to fit and shows it in a centred
 * box. Both entry points end in ShowNotice, which opens the box, polls until a key waits or the
 * time is up, and closes it.
 */
#include "program/files/output_notice.h"

#include <algorithm>

#include "program/driver/clock_seconds.h"
#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr uint32_t kNoticeSeconds = 3;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr size_t kLongestText = 60;

// A long path keeps its end, where the file name is.
std::string Shortened(const std::string& text) {
  if (text.size() <= kLongestText) return text;
  return "..." + text.substr(text.size() - (kLongestText - 3));
}

void ShowNotice(Program& p, const std::string& title, const std::string& text) {
  const std::string shown = Shortened(text);
  const int width = static_cast<int>(std::max(shown.size(), title.size())) + 4;
  const int columns = p.machine.ScreenColumns();
  // On 80 columns a width of 64 starts at column 9; a box wider than the screen starts at 1.
  const auto x = static_cast<uint16_t>(std::max(1, (columns - width) / 2 + 1));
  WindowHandle box = OpenNoticeBox(p, x, 12, title, shown);
  const uint32_t start = ClockSeconds(p);
  for (;;) {
    if (p.ui.IdleHook) p.ui.IdleHook();
    if (KeyAvailable(p)) break;
    // A day is added first because the clock restarts at midnight: start 86399 and now 1 give 2
    // seconds, not an unsigned wrap-around.
    const uint32_t elapsed = (ClockSeconds(p) + kSecondsPerDay - start) % kSecondsPerDay;
    if (elapsed >= kNoticeSeconds) break;
  }
  CloseWindow(p, box);
}

// The DOS path of a file name as the user typed it.
std::string FullPath(Program& p, const std::string& fileName) {
  if (fileName.size() >= 2 && fileName[1] == ':') return fileName;
  std::string folder = p.machine.dos().CurrentDirectory();
  // A name from the root takes over only the drive: in C:\TT, "\A.TXT" becomes "C:\A.TXT".
  if (!fileName.empty() && fileName[0] == '\\') return folder.substr(0, 2) + fileName;
  if (folder.back() != '\\') folder += '\\';
  return folder + fileName;
}

}  // namespace

void ShowExportNotice(Program& p, const std::string& fileName) {
  ShowNotice(p, MessageText(p, 22), FullPath(p, fileName));
}

void ShowPrintNotice(Program& p) {
  const pc::Printer& printer = p.machine.printer();
  if (printer.is_command())
    ShowNotice(p, MessageText(p, 24), printer.target().substr(1));
  else
    ShowNotice(p, MessageText(p, 23), printer.target());
}

}  // namespace miralux
