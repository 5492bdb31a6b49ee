/*
 * Draws framed windows straight onto the text screen and puts back what they covered. OpenWindow
 * takes a free slot, shifts the window onto the screen, works out the rectangle that includes the
 * shadow, saves it to a heap block and only then paints. Later calls find the slot by its handle
 * and draw with the position and colours kept in its record, until CloseWindow copies the saved
 * cells back and frees block and slot. Nothing here checks for overlap, so drawing in a window
 * that another one covers paints over the upper one.
 */
#include "program/ui/windows.h"

#include <algorithm>

#include "program/program.h"
#include "program/ui/screen.h"
#include "program/ui/ui_heap.h"

namespace miralux {
namespace {

struct FrameChars {
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// Indexed directly by frame kind; entry 0 is there so that kind 1 finds its characters at index 1.
constexpr FrameChars kFrames[7] = {
    {0, 0, 0, 0, 0, 0},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0x2A, 0x2A, 0x2A, 0x2A, 0x2A, 0x2A},
};

bool IsCharFrame(uint8_t kind) { return kind >= 1 && kind <= 6; }
// A kind that passes neither this test nor IsCharFrame, such as 0 or 15, draws no frame.
bool IsRingFrame(uint8_t kind) { return kind >= 7 && kind <= 14; }

// On the 80-column screen a window whose text runs past the right or bottom
// edge moves left and up as far as it needs, instead of wrapping into the
// page. A window placed below the screen on purpose (the 40-column main
// menu) stays there, and so does every window of the 40-column layout,
// whose positions past column 40 continue on the next row.
void FitOnScreen(const Program& p, uint16_t& x, uint16_t& y, uint16_t width, uint16_t height) {
  const int columns = p.ui.ScreenColumns, rows = p.ui.ScreenRows;
  if (columns != 80 || y > rows) return;
  // A window 40 wide at column 53 would end at 92, so it moves to 80 - 40 + 1 = 41. One wider than
  // the screen starts at column 1.
  if (x + width - 1 > columns) x = static_cast<uint16_t>(std::max(1, columns - width + 1));
  if (y + height - 1 > rows) y = static_cast<uint16_t>(std::max(1, rows - height + 1));
}

// Like FindWindow, but gives write access and the save buffer. The nullptr for 0, an out-of-range
// handle or a free slot turns the calling operation into a no-op.
WindowSlot* FindSlot(Program& p, WindowHandle handle) {
  if (handle < 1 || handle > kWindowSlots) return nullptr;
  WindowSlot& slot = p.ui.windows[handle - 1];
  return slot.record.inUse ? &slot : nullptr;
}

// Attribute of the ring of kinds 7..14: the foreground now at the corner on
// background kind - 7.
uint8_t RingAttribute(Program& p, const WindowRecord& w, uint8_t kind) {
  // Kind 11, for example, gives background 4. The corner must already carry the window's colours,
  // which is why OpenWindow fills the attributes before it draws the frame.
  return MakeAttr(GetAttr(p, w.x, w.y).first, static_cast<uint8_t>(kind - 7));
}

void DrawFrame(Program& p, WindowRecord& w, uint8_t kind) {
  const int x = w.x, y = w.y, width = w.width, height = w.height;
  // A window without cells has no frame: corners drawn there would land
  // outside the saved rectangle.
  if (width == 0 || height == 0) return;
  if (IsCharFrame(kind)) {
    const FrameChars& f = kFrames[kind];
    const int bottom = y + height - 1;
    PutChar(p, x, y, f.topLeft);
    for (int col = x + 1; col <= x + width - 2; ++col) {
      PutChar(p, col, y, f.horizontal);
      PutChar(p, col, bottom, f.horizontal);
    }
    PutChar(p, x + width - 1, y, f.topRight);
    for (int row = y + 1; row <= y + height - 2; ++row) {
      PutChar(p, x, row, f.vertical);
      PutChar(p, x + width - 1, row, f.vertical);
    }
    PutChar(p, x, bottom, f.bottomLeft);
    PutChar(p, x + width - 1, bottom, f.bottomRight);
  } else if (IsRingFrame(kind)) {
    const uint8_t ring = RingAttribute(p, w, kind);
    FillAttr(p, x, y, width, 1, ring);
    FillAttr(p, x, y + height - 1, width, 1, ring);
    FillAttr(p, x, y, 1, height, ring);
    FillAttr(p, x + width - 1, y, 1, height, ring);
    // Remembered so that WriteFrameText writes titles in the colour of the ring.
    w.frameAttribute = ring;
  }
}

// Recolours the saved cells outside the window and leaves their characters readable. A side for
// which OpenWindow found no room has a saved size equal to the window's and is skipped.
void DrawShadow(Program& p, const WindowRecord& w, int8_t kind) {
  constexpr uint8_t kShadow = 0x07;
  const int lastRow = w.saveY + w.saveHeight - 1;
  if (kind == 2) {
    // A 26 x 5 window at (20, 11) saves 28 x 6 cells from (18, 11): the bottom shadow covers
    // columns 18 to 43 of row 16, the left one columns 18 and 19 of rows 12 to 16.
    if (w.saveHeight > w.height) FillAttr(p, w.saveX, lastRow, w.saveWidth - 2, 1, kShadow);
    if (w.saveWidth > w.width) {
      FillAttr(p, w.saveX, w.saveY + 1, w.x - w.saveX, lastRow - w.saveY, kShadow);
    }
  } else if (kind == 1) {
    if (w.saveHeight > w.height) FillAttr(p, w.saveX + 2, lastRow, w.saveWidth - 2, 1, kShadow);
    if (w.saveWidth > w.width) {
      FillAttr(p, w.x + w.width, w.saveY + 1, w.saveWidth - w.width, lastRow - w.saveY, kShadow);
    }
  }
}

}  // namespace

const WindowRecord* FindWindow(const Program& p, WindowHandle handle) {
  if (handle < 1 || handle > kWindowSlots) return nullptr;
  const WindowRecord& w = p.ui.windows[handle - 1].record;
  return w.inUse ? &w : nullptr;
}

uint32_t WindowSaveBytes(const WindowRecord& w) {
  // Two bytes per cell, character and attribute: 28 x 6 cells take 336 bytes. The cast keeps the
  // product in unsigned 32-bit arithmetic.
  return static_cast<uint32_t>(w.saveWidth) * w.saveHeight * 2;
}

WindowHandle OpenWindow(Program& p, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        uint8_t fg, uint8_t bg, int8_t shadow, uint8_t frame) {
  WindowHandle handle = 0;
  for (int i = 0; i < kWindowSlots; ++i) {
    if (!p.ui.windows[i].record.inUse) {
      handle = static_cast<WindowHandle>(i + 1);
      break;
    }
  }
  // The program never opens more than 32 windows; a 33rd simply does not
  // appear, and every operation on handle 0 does nothing.
  if (handle == 0) return 0;

  // Must come before the saved rectangle is worked out, since that is derived from the final
  // position.
  FitOnScreen(p, x, y, width, height);
  WindowSlot& slot = p.ui.windows[handle - 1];
  WindowRecord w;
  w.saveX = x;
  w.saveY = y;
  w.saveWidth = width;
  w.saveHeight = height;
  w.attribute = w.baseAttribute = w.frameAttribute = MakeAttr(fg, bg);
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  if (shadow > 0) {
    // The shadow needs a free row beneath: on 25 rows, a window 5 high at y = 20 gets it on row
    // 25, and at y = 21 it gets none.
    if (y + height <= p.ui.ScreenRows) ++w.saveHeight;
    if (shadow == 2) {
      if (x > 2) {
        w.saveX = static_cast<uint16_t>(x - 2);
        w.saveWidth = static_cast<uint16_t>(width + 2);
      } else {
        // Near the left edge the shadow shrinks to the columns there are: one at x = 2, none at x
        // = 1.
        w.saveX = 1;
        w.saveWidth = static_cast<uint16_t>(x - 1 + width);
      }
    } else if (shadow == 1) {
      w.saveWidth = static_cast<uint16_t>(width + 2);
      if (x + width + 1 >= p.ui.ScreenColumns) {
        // Never save less than the window itself, or its close would leave
        // part of it on the screen.
        const int room = p.ui.ScreenColumns - x + 1;
        // With 80 columns and width 26, x = 54 leaves room for 27, a shadow one column wide; x =
        // 55 leaves 26, so no right shadow.
        w.saveWidth = static_cast<uint16_t>(std::max<int>(room, width));
      }
    }
  }
  w.frameKind = w.openFrameKind = frame;
  w.inUse = true;

  slot.save = static_cast<uint8_t*>(HeapBlock(p, WindowSaveBytes(w)));
  // Has to happen before the first fill below, or the window's own cells would be saved as the
  // background.
  SaveRect(p, w.saveX, w.saveY, w.saveWidth, w.saveHeight, slot.save);

  w.textAttribute = w.baseAttribute;
  FillAttr(p, x, y, width, height, static_cast<uint8_t>(w.attribute));
  FillChars(p, x, y, width, height, ' ');
  DrawFrame(p, w, frame);
  DrawShadow(p, w, shadow);
  // Stored after the drawing because DrawFrame may change frameAttribute in this local copy.
  slot.record = w;
  return handle;
}

void CloseWindow(Program& p, WindowHandle& handle) {
  if (WindowSlot* slot = FindSlot(p, handle)) {
    const WindowRecord& w = slot->record;
    RestoreRect(p, w.saveX, w.saveY, w.saveWidth, w.saveHeight, slot->save);
    HeapRelease(p, slot->save);
    *slot = WindowSlot{};
  }
  // Cleared even if no open window was found, so the caller does not keep a number that a later
  // window may receive.
  handle = 0;
}

// Repaints the frame rows too, so titles written with WriteFrameText are lost and must be written
// again. The shadow is not touched.
void ClearWindow(Program& p, WindowHandle handle) {
  WindowSlot* slot = FindSlot(p, handle);
  if (!slot) return;
  WindowRecord& w = slot->record;
  FillAttr(p, w.x, w.y, w.width, w.height, static_cast<uint8_t>(w.textAttribute));
  FillChars(p, w.x, w.y, w.width, w.height, ' ');
  DrawFrame(p, w, w.frameKind);
}

// Leaves the outermost cells alone, so the frame and its titles survive.
void ClearWindowInterior(Program& p, WindowHandle handle) {
  WindowSlot* slot = FindSlot(p, handle);
  if (!slot) return;
  const WindowRecord& w = slot->record;
  FillAttr(p, w.x + 1, w.y + 1, w.width - 2, w.height - 2, static_cast<uint8_t>(w.textAttribute));
  FillChars(p, w.x + 1, w.y + 1, w.width - 2, w.height - 2, ' ');
}

void WriteInWindow(Program& p, WindowHandle handle, int dx, int dy, const std::string& text) {
  const WindowRecord* w = FindWindow(p, handle);
  if (!w) return;
  WriteText(p, w->x + dx, w->y + dy, w->width, static_cast<uint8_t>(w->textAttribute), text);
}

void WriteCenteredInWindow(Program& p, WindowHandle handle, int dy, const std::string& text) {
  const WindowRecord* w = FindWindow(p, handle);
  if (!w) return;
  WriteCentered(p, w->x, w->width, w->y + dy, static_cast<uint8_t>(w->textAttribute), text);
}

void WriteFrameText(Program& p, WindowHandle handle, int position, const std::string& text) {
  const WindowRecord* w = FindWindow(p, handle);
  if (!w || position < 0 || position > 5) return;
  // The two corner cells stay free; longer text is cut to what lies between them.
  const int room = std::max(0, w->width - 2);
  const std::string shown = text.substr(0, std::min<size_t>(text.size(), room));
  if (shown.empty()) return;
  const int length = static_cast<int>(shown.size());
  const int row = position <= 2 ? w->y : w->y + w->height - 1;
  int column = w->x + 1;
  // The remainder by 3 gives left, centre or right for both rows. Seven characters in a 26-wide
  // window at x = 20 start at 29 when centred and at 38 when right-aligned, ending just before the
  // corner at 45.
  if (position % 3 == 1) column = w->x + (w->width - length) / 2;
  if (position % 3 == 2) column = w->x + w->width - length - 1;
  WriteText(p, column, row, 0, static_cast<uint8_t>(w->frameAttribute), shown);
}

// The position only selects the row: the texts at all three places on it go together.
void EraseFrameText(Program& p, WindowHandle handle, int position) {
  WindowSlot* slot = FindSlot(p, handle);
  if (!slot) return;
  const WindowRecord& w = slot->record;
  const int row = position <= 2 ? w.y : w.y + w.height - 1;
  if (IsCharFrame(w.frameKind)) {
    FillChars(p, w.x + 1, row, w.width - 2, 1, kFrames[w.frameKind].horizontal);
  } else if (IsRingFrame(w.frameKind)) {
    // The ring is made of blanks: take the text away too, not only recolour.
    FillChars(p, w.x + 1, row, w.width - 2, 1, ' ');
    FillAttr(p, w.x, row, w.width, 1, RingAttribute(p, w, w.frameKind));
  }
}

}  // namespace miralux
