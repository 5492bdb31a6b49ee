/*
 * Keeps a stack of help file names in the program's UI state and shows the topmost file in a
 * scrolling window. ShowHelp loads that file into a temporary menu with LoadMenuFile, hands the
 * menu to ViewText and frees it once the viewer returns. ViewText runs its own key loop and
 * scrolls a private copy of the menu record, so the menu's own scroll position stays as it was.
 * When the stack is empty or no menu could be made, a message box appears instead.
 */
#include "program/ui/help.h"

#include <algorithm>
#include <vector>

#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/menus.h"
#include "program/ui/screen.h"
#include "program/ui/text_file.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

// Gives the character for the scroll-mark cells when there is nothing to scroll to, which in code
// page 437 is a single or double vertical line. It has to match the frame side it overwrites.
uint8_t ViewerSideCharacter(uint8_t frame) {
  switch (frame) {
    case 1:
    case 4:
      return 0xB3;
    case 2:
    case 3:
      return 0xBA;
    default:
      return 0x20;
  }
}

}  // namespace

void PushHelp(Program& p, const std::string& name) {
  if (p.ui.HelpDepth >= kHelpStackDepth) return;
  p.ui.HelpStack[p.ui.HelpDepth++] = name.substr(0, kHelpNameLength);
}

void PopHelp(Program& p) {
  if (p.ui.HelpDepth > 0) --p.ui.HelpDepth;
}

void ShowHelp(Program& p, uint16_t x, uint16_t y, uint16_t height) {
  if (p.ui.HelpDepth > 0) {
    // HelpDepth counts the stacked names, so the current one sits at HelpDepth - 1.
    MenuHandle menu = LoadMenuFile(p, 0, 0, p.ui.HelpStack[p.ui.HelpDepth - 1]);
    if (menu != 0) {
      ViewText(p, menu, x, y, height, 0, 3, 2, 2);
      FreeMenu(p, menu);
      return;
    }
  }
  MessageBox(p, static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y + height / 2), 15, 4, 2, 2,
             p.ui.WindowTexts[0], p.ui.WindowTexts[13]);
}

MenuHandle LoadMenuFile(Program& p, uint16_t width, uint16_t lines, const std::string& fileName) {
  std::vector<std::string> file;
  if (!ReadTextFile(p, fileName, file)) return 0;
  if (width == 0 || lines == 0) {
    size_t widest = 0;
    for (const std::string& line : file) {
      const size_t comma = line.find(',');
      widest = std::max(widest, line.size() - (comma == std::string::npos ? 0 : comma + 1));
    }
    if (width == 0) width = static_cast<uint16_t>(widest);
    if (lines == 0) {
      lines = static_cast<uint16_t>(
          std::min<size_t>(file.size() > 2 ? file.size() - 2 : 0, UINT16_MAX));
    }
  }
  const std::string title = file.size() > 0 ? file[0] : std::string();
  const std::string footer = file.size() > 1 ? file[1] : std::string();
  const MenuHandle menu = DefineMenu(p, width, lines, 1, 4, title, footer);
  for (size_t i = 1; i <= lines && i + 1 < file.size(); ++i) {
    SetMenuLine(p, menu, static_cast<uint16_t>(i), file[i + 1]);
  }
  return menu;
}

void ViewText(Program& p, MenuHandle menu, uint16_t x, uint16_t y, uint16_t height, uint8_t fg,
              uint8_t bg, int8_t shadow, uint8_t frame) {
  MenuRecord* m = FindMenu(p, menu);
  // m is used below without another check, so this call must not return.
  if (!m) FatalToolkitError(p, p.ui.WindowTexts[11]);
  uint16_t h = height;
  // A height of 1 wraps to 65535 here and so, like 0, gives a window as high as the text. The cap
  // also keeps count - visible from going negative.
  if (height == 0 || static_cast<uint16_t>(height - 2) > m->count) {
    h = static_cast<uint16_t>(m->count + 2);
  }
  WindowHandle window =
      OpenWindow(p, x, y, static_cast<uint16_t>(m->width + 2), h, fg, bg, shadow, frame);
  const WindowRecord* w = FindWindow(p, window);
  const uint8_t attr = w ? static_cast<uint8_t>(w->attribute) : MakeAttr(fg, bg);
  WriteFrameText(p, window, m->titlePosition, m->title);
  WriteFrameText(p, window, m->footerPosition, m->footer);

  // The viewer keeps its own scroll state; the record only lends its
  // geometry to the scroll marks.
  MenuRecord view = *m;
  view.x = static_cast<uint16_t>(x + 1);
  view.y = static_cast<uint16_t>(y + 1);
  view.visible = h - 2;
  view.sideCharacter = ViewerSideCharacter(frame);
  view.top = 0;
  const int count = view.count, visible = view.visible;
  for (;;) {
    for (int row = 0; row < visible; ++row) {
      WriteText(p, view.x, view.y + row, view.width, attr, MenuLineText(view, view.top + row + 1));
    }
    DrawScrollMarks(p, view);
    const uint8_t ch = GetKey(p);
    KeyCode key = 0;
    uint16_t hit = 0;
    int& top = view.top;
    if (ch == 0) {
      key = MapKey(p.ui.LastScanCode);
      switch (key) {
        case kKeyUp:
          if (top > 0) --top;
          break;
        case kKeyDown:
          ++top;
          break;
        case kKeyPgUp:
          // Paging up keeps one line in common: with 10 visible rows, top 20 becomes 11 and the
          // old first line is now the last.
          top = top - visible > 0 ? top - visible + 1 : 0;
          break;
        case kKeyPgDn:
          top += visible;
          break;
        case kKeyHome:
          top = 0;
          break;
        case kKeyEnd:
          top = count - visible;
          break;
        default:
          hit = HotKeyLookup(0, p.ui.LastScanCode, view.hotKeys, view.count);
          break;
      }
    } else if (ch < 32) {
      key = MapKey(ch);
    } else {
      hit = HotKeyLookup(ch, 0, view.hotKeys, view.count);
    }
    if (hit > 0) top = hit - 1;
    // Down, PgDn and jumps may run past the end; this clamp catches them before the next redraw.
    if (top > count - visible) top = count - visible;
    if (key == kKeyEsc) {
      CloseWindow(p, window);
      return;
    }
  }
}

}  // namespace miralux
