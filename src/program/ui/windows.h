// Framed windows with shadows over whatever is on the screen. Each window
// saves the cells it covers when it opens and puts them back exactly when it
// closes, so windows must be closed in the reverse order of opening.
#pragma once

#include <cstdint>
#include <string>

#include "program/ui/ui_state.h"

namespace miralux {

struct Program;

// Frame kinds: 0 none; 1 single; 2 double; 3 double sides, single top and
// bottom; 4 single sides, double top and bottom; 5 full blocks; 6 asterisks;
// 7..14 a blank ring with background kind - 7. Shadow kinds: <= 0 none,
// 1 right and below, 2 left and below.
WindowHandle OpenWindow(Program& p, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                        uint8_t fg, uint8_t bg, int8_t shadow, uint8_t frame);
// Restores what lay beneath and frees the slot; handle becomes 0. Harmless
// on 0 or on a free slot.
void CloseWindow(Program& p, WindowHandle& handle);
void ClearWindow(Program& p, WindowHandle handle);
void ClearWindowInterior(Program& p, WindowHandle handle);
// (dx, dy) relative to the top-left frame corner.
void WriteInWindow(Program& p, WindowHandle handle, int dx, int dy, const std::string& text);
void WriteCenteredInWindow(Program& p, WindowHandle handle, int dy, const std::string& text);
// Positions 0..2: top frame row left, centre, right; 3..5 the same on the
// bottom frame row.
void WriteFrameText(Program& p, WindowHandle handle, int position, const std::string& text);
void EraseFrameText(Program& p, WindowHandle handle, int position);

// The open window of a slot, or nullptr when the handle names none.
const WindowRecord* FindWindow(const Program& p, WindowHandle handle);
// Heap bytes held by the save buffer of an open window of these sizes.
uint32_t WindowSaveBytes(const WindowRecord& w);

}  // namespace miralux
