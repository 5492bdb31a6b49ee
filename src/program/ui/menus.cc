/*
 * Manages menus in a fixed table of slots, addressed by 1-based handles with 0 meaning no menu.
 * Each menu owns a block of fixed-width lines and a parallel table of hot keys, which SetMenuLine
 * fills from "key,text" strings. ShowMenu opens the window and stores its position, height and
 * colours in the record, so it has to run before MenuSelect, which draws the lines and handles
 * keys. The highlighted line is top + cursor + 1 throughout, and both values stay in the record
 * after HideMenu.
 */
#include "program/ui/menus.h"

#include <algorithm>

#include "program/program.h"
#include "program/ui/keys.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"
#include "program/ui/ui_heap.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

// The largest block the platform's heap hands out; a menu's line storage
// and hot-key table each live in one.
constexpr uint32_t kMaxBlock = 65520;

// Scan codes of the arrow keys that menu lines name CLE and CRI.
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanLeft = 75;

// The character DrawScrollMarks puts back where no arrow is due; it has to look like the side of
// the given frame.
uint8_t SideCharacter(uint8_t frame) {
  switch (frame) {
    case 1:
    case 4:
      return 0xB3;
    case 2:
    case 3:
      return 0xBA;
    case 5:
      return 0xDB;
    case 6:
      return 0x2A;
    default:
      return 0x20;
  }
}

// Scrolls so that 0-based line `index` is the first visible row, or as near
// as the end of the list allows, with the highlight on it.
void ScrollTo(MenuRecord& m, int index) {
  // With 30 lines and 10 visible rows, index 25 gives cursor 5 and top 20. The cursor must be
  // computed first, because it needs the unclamped top.
  m.top = index;
  if (m.top + m.visible > m.count) {
    m.cursor = m.top + m.visible - m.count;
    m.top = m.count - m.visible;
  } else {
    m.cursor = 0;
  }
}

// Writes the visible rows in the normal attribute and colours the highlight last, since writing a
// row would paint over it.
void DrawMenu(Program& p, const MenuRecord& m) {
  for (int row = 0; row < m.visible; ++row) {
    const int index = m.top + row;
    if (index < 0 || index >= m.count) continue;
    WriteText(p, m.x, m.y + row, m.width, m.normalAttribute, MenuLineText(m, index + 1));
  }
  DrawScrollMarks(p, m);
  FillAttr(p, m.x, m.y + m.cursor, m.width, 1, m.highlightAttribute);
}

}  // namespace

// Returns a reference, so an index outside the table yields a static empty string that outlives
// the call.
const std::string& MenuText(const Program& p, int n) {
  static const std::string kEmpty;
  if (n < 0 || n >= static_cast<int>(p.ui.MenuTexts.size())) return kEmpty;
  return p.ui.MenuTexts[n];
}

// Gives null for handle 0, a handle beyond the table or a free slot, so callers can test any
// handle this way.
MenuRecord* FindMenu(Program& p, MenuHandle menu) {
  if (menu < 1 || menu > kMenuSlots) return nullptr;
  MenuRecord& m = p.ui.menus[menu - 1];
  return m.inUse ? &m : nullptr;
}

std::string MenuLineText(const MenuRecord& m, int n) {
  if (n < 1 || n > m.count) return std::string(m.width, ' ');
  return std::string(m.lines + static_cast<size_t>(n - 1) * m.width, m.width);
}

// Takes the lowest free slot and returns 0 when none is left. The menu may get fewer lines than
// asked for, so later code must go by the record's count.
MenuHandle DefineMenu(Program& p, uint16_t width, uint16_t count, uint8_t titlePosition,
                      uint8_t footerPosition, const std::string& title, const std::string& footer) {
  MenuHandle handle = 0;
  for (int i = 0; i < kMenuSlots; ++i) {
    if (!p.ui.menus[i].inUse) {
      handle = static_cast<MenuHandle>(i + 1);
      break;
    }
  }
  if (handle == 0) return 0;
  uint32_t lines = count;
  // At width 80 a block holds 65520 / 80 = 819 lines, so a request for 1000 is cut to 819. Width 0
  // would divide by zero and is left out.
  if (width > 0) lines = std::min<uint32_t>(lines, kMaxBlock / width);
  // Each hot key takes two bytes, which limits even very narrow menus to 32760 lines.
  lines = std::min<uint32_t>(lines, kMaxBlock / 2);

  MenuRecord m;
  m.width = width;
  m.count = static_cast<uint16_t>(lines);
  const uint32_t characters = static_cast<uint32_t>(width) * m.count;
  m.lines = static_cast<char*>(HeapBlock(p, characters));
  if (m.lines) std::fill_n(m.lines, characters, ' ');
  m.hotKeys = static_cast<HotKey*>(HeapBlock(p, m.count * 2u));
  m.title = title.substr(0, 255);
  m.footer = footer.substr(0, 255);
  m.titlePosition = titlePosition;
  m.footerPosition = footerPosition;
  m.inUse = true;
  p.ui.menus[handle - 1] = std::move(m);
  return handle;
}

MenuHandle DefineMenuFromTable(Program& p, uint16_t width, uint16_t count, uint16_t first) {
  const MenuHandle menu =
      DefineMenu(p, width, count, 1, 4, MenuText(p, first), MenuText(p, first + 1));
  // Title and footer take the entries first and first + 1, so with first 40 the lines start at
  // entry 42. SetMenuLine ignores numbers beyond a shortened count.
  for (int i = 1; i <= count; ++i) {
    SetMenuLine(p, menu, static_cast<uint16_t>(i), MenuText(p, first + 1 + i));
  }
  return menu;
}

// Splits at the first comma, so the displayed text may itself contain commas. " f1 ,Help" stores
// the hot key F1 and the text "Help". Without a comma the whole text is taken as the key name and
// the line stays blank.
void SetMenuLine(Program& p, MenuHandle menu, uint16_t n, const std::string& text) {
  MenuRecord* m = FindMenu(p, menu);
  if (!m || n < 1 || n > m->count) return;
  const size_t comma = text.find(',');
  std::string keyName;
  for (char c : text.substr(0, comma)) {
    if (c != ' ') keyName += static_cast<char>(UpperAscii(static_cast<uint8_t>(c)));
  }
  std::string display = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  // Pads or cuts to exactly the line width, so the copy below cannot run into the next line's
  // storage.
  display.resize(m->width, ' ');
  std::copy(display.begin(), display.end(), m->lines + static_cast<size_t>(n - 1) * m->width);
  m->hotKeys[n - 1] = ParseKeyName(keyName);
}

void FreeMenu(Program& p, MenuHandle& menu) {
  if (MenuRecord* m = FindMenu(p, menu)) {
    if (m->windowHandle != 0) CloseWindow(p, m->windowHandle);
    HeapRelease(p, m->lines);
    HeapRelease(p, m->hotKeys);
    *m = MenuRecord{};
  }
  // DefineMenu may hand the freed slot to another menu, so the caller's handle is cleared to keep
  // it from reaching that one.
  menu = 0;
}

void FreeAllMenus(Program& p) {
  for (int i = 1; i <= kMenuSlots; ++i) {
    MenuHandle menu = static_cast<MenuHandle>(i);
    FreeMenu(p, menu);
  }
}

// Opens the window and prepares the record, but the lines themselves first appear when MenuSelect
// draws them. A line other than the highlighted one is scrolled to the top row as far as the list
// allows.
void ShowMenu(Program& p, uint16_t x, uint16_t y, uint16_t height, uint16_t line, uint8_t fg,
              uint8_t bg, uint8_t hfg, uint8_t hbg, MenuHandle menu, int8_t shadow, uint8_t frame) {
  MenuRecord* m = FindMenu(p, menu);
  if (!m) FatalToolkitError(p, p.ui.WindowTexts[10]);
  // Shown again without HideMenu: drop the old window instead of leaking it.
  if (m->windowHandle != 0) CloseWindow(p, m->windowHandle);
  uint16_t h = height;
  // Keeps the window from being higher than the list: a height of 12 for 4 lines becomes 6.
  if (height == 0 || static_cast<uint16_t>(height - 2) > m->count) {
    h = static_cast<uint16_t>(m->count + 2);
  }
  m->windowHandle =
      OpenWindow(p, x, y, static_cast<uint16_t>(m->width + 2), h, fg, bg, shadow, frame);
  // The window may have moved to fit on the screen.
  if (const WindowRecord* w = FindWindow(p, m->windowHandle)) {
    x = w->x;
    y = w->y;
  }
  m->x = static_cast<uint16_t>(x + 1);
  m->y = static_cast<uint16_t>(y + 1);
  m->visible = h - 2;
  m->normalAttribute = MakeAttr(fg, bg);
  WriteFrameText(p, m->windowHandle, m->titlePosition, m->title);
  WriteFrameText(p, m->windowHandle, m->footerPosition, m->footer);
  m->sideCharacter = SideCharacter(frame);
  m->highlightAttribute = MakeAttr(hfg, hbg);
  // A line beyond the list would put the highlight outside the window.
  if (m->count > 0 && line > m->count) line = m->count;
  // The wanted line is already highlighted, so the scroll position from the last showing is kept.
  if (m->top + m->cursor + 1 == line) return;
  // MenuSelect reports initialTop + 1 when Esc ends the menu. ScrollTo may settle on a smaller
  // top, so the wanted index needs a field of its own.
  m->initialTop = line == 0 ? 0 : line - 1;
  ScrollTo(*m, m->initialTop);
}

void DrawScrollMarks(Program& p, const MenuRecord& m) {
  // Without a visible line the marks would land on the frame's corners.
  if (m.visible <= 0) return;
  // The text starts one column inside the frame, so these are the columns of its left and right
  // sides.
  const int left = m.x - 1, right = m.x + m.width;
  const uint8_t up = m.top > 0 ? 0x18 : m.sideCharacter;
  PutChar(p, left, m.y, up);
  PutChar(p, right, m.y, up);
  const int last = m.y + m.visible - 1;
  // Lines remain below as long as top is less than count - visible: with 30 lines and 10 rows the
  // arrow disappears at top 20.
  const uint8_t down = m.count - m.visible > m.top ? 0x19 : m.sideCharacter;
  PutChar(p, left, last, down);
  PutChar(p, right, last, down);
}

// Loops until a key in endKeys is pressed. line is set for Enter, a hot key, a global key and an
// Esc that may end the menu; other end keys leave the caller's value alone.
void MenuSelect(Program& p, MenuHandle menu, const KeySet& endKeys, uint16_t& line, KeyCode& key) {
  MenuRecord* m = FindMenu(p, menu);
  if (!m) FatalToolkitError(p, p.ui.WindowTexts[10]);
  for (;;) {
    DrawMenu(p, *m);
    const uint8_t ch = GetKey(p);
    // Removes the highlight while cursor still names the old row. This also leaves the row in its
    // normal colour when the function returns.
    FillAttr(p, m->x, m->y + m->cursor, m->width, 1, m->normalAttribute);
    KeyCode code = 0;
    uint16_t hit = 0;
    if (ch == 0) {
      code = MapKey(p.ui.LastScanCode);
      switch (code) {
        case kKeyUp:
          if (m->cursor > 0) {
            --m->cursor;
          } else if (m->top > 0) {
            --m->top;
          }
          break;
        case kKeyDown:
          if (m->cursor < m->visible - 1) {
            ++m->cursor;
          } else if (m->top + m->cursor < m->count - 1) {
            ++m->top;
          }
          break;
        case kKeyPgUp:
          // With 10 rows, top 20 becomes 11 and the cursor keeps its row; from top 10 or less the
          // highlight goes to the first line.
          if (m->top - m->visible > 0) {
            m->top = m->top - m->visible + 1;
          } else {
            m->top = 0;
            m->cursor = 0;
          }
          break;
        case kKeyPgDn:
          m->top += m->visible;
          // The cursor drops to the last row only when the page ran past the end: with 30 lines
          // and 10 rows, top 15 does that, while top 10 lands exactly on 20 and keeps its row.
          if (m->top > m->count - m->visible) {
            m->top = m->count - m->visible;
            m->cursor = m->visible - 1;
          }
          break;
        case kKeyHome:
          m->top = 0;
          m->cursor = 0;
          break;
        case kKeyEnd:
          m->top = m->count - m->visible;
          m->cursor = m->visible - 1;
          break;
        default:
          // code keeps its mapped value, so an arrow or function key that names no line can still
          // end the menu through endKeys.
          hit = HotKeyLookup(0, p.ui.LastScanCode, m->hotKeys, m->count);
          break;
      }
    } else if (ch < 32) {
      code = MapKey(ch);
      if (code == kKeyEsc && endKeys.Contains(kKeyEsc))
        line = static_cast<uint16_t>(m->initialTop + 1);
      if (code == kKeyEnter) line = static_cast<uint16_t>(m->top + m->cursor + 1);
    } else {
      hit = HotKeyLookup(ch, 0, m->hotKeys, m->count);
      // Lines of the arrow keys read ">" and "<"; typing those works too.
      if (hit == 0 && (ch == '>' || ch == '<'))
        hit = HotKeyLookup(0, ch == '>' ? kScanRight : kScanLeft, m->hotKeys, m->count);
    }
    // A hot key acts as Enter on its line. If Enter is not among endKeys, the loop goes on with
    // the highlight moved there.
    if (hit > 0) {
      code = kKeyEnter;
      line = hit;
      const int index = hit - 1;
      if (m->top <= index && index < m->top + m->visible) {
        m->cursor = index - m->top;
      } else {
        ScrollTo(*m, index);
      }
    } else if (endKeys.Contains(kKeyGlobal)) {
      // Reached only when no line has this key, so a menu's own hot keys win over global ones. The
      // result is the 1-based place in the global list, or 0.
      p.ui.LastGlobalKey =
          HotKeyLookup(ch, p.ui.LastScanCode, p.ui.GlobalKeys, p.ui.GlobalKeyCount);
      if (p.ui.LastGlobalKey != 0) {
        code = kKeyGlobal;
        line = static_cast<uint16_t>(m->top + m->cursor + 1);
      }
    }
    if (endKeys.Contains(code)) {
      key = code;
      return;
    }
  }
}

void SetMenuCursor(Program& p, MenuHandle menu, uint16_t line) {
  MenuRecord* m = FindMenu(p, menu);
  if (!m || m->count == 0) return;
  const int index = std::clamp<int>(line, 1, m->count) - 1;
  if (index < m->top) {
    m->top = index;
    m->cursor = 0;
  } else if (index - m->top > m->visible - 1) {
    m->top = index - (m->visible - 1);
    m->cursor = m->visible - 1;
  } else {
    m->cursor = index - m->top;
  }
}

// Closes the window but keeps the lines and scroll position, so the menu can be shown again.
void HideMenu(Program& p, MenuHandle menu) {
  if (MenuRecord* m = FindMenu(p, menu)) CloseWindow(p, m->windowHandle);
}

// Shows, runs and hides a menu in one call. line goes in as the line to highlight and comes back
// as MenuSelect left it.
void MenuRun(Program& p, uint16_t x, uint16_t y, uint16_t height, uint16_t& line, uint8_t fg,
             uint8_t bg, uint8_t hfg, uint8_t hbg, MenuHandle menu, int8_t shadow, uint8_t frame,
             const KeySet& endKeys, KeyCode& key) {
  ShowMenu(p, x, y, height, line, fg, bg, hfg, hbg, menu, shadow, frame);
  MenuSelect(p, menu, endKeys, line, key);
  HideMenu(p, menu);
}

}  // namespace miralux
