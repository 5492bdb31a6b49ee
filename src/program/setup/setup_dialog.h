// The setup dialog and its sub-dialogs: every setting can be changed from
// here and takes effect at once; only the save line writes "setup.vtx".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace miralux {

struct Program;

// `firstKeys` are hot keys of the dialog's lines that run one after the
// other before the user takes over (the first start walks through the page
// file folder, the hardware and saving). Each is given to the dialog's own
// menu only, never to a field of a line it opened.
void SetupDialog(Program& p, std::string_view firstKeys = {});
void HardwareDialog(Program& p);
void DisplaySettingsDialog(Program& p);
void PortLinesDialog(Program& p);

// Edits a port address at (x, y) under MenuTexts[title]: "$" and three
// hexadecimal digits, or a decimal number. Esc keeps the port.
void PortAddressInput(Program& p, uint16_t x, uint16_t y, int title, uint16_t& port);
// Edits a line mask the same way ("$" and two digits, or decimal).
void MaskInput(Program& p, uint16_t x, uint16_t y, int title, uint8_t& mask);

// The field checks of the two inputs, on the upper-cased field text: false
// for an entry that is refused.
bool ParsePortAddress(const std::string& field, uint16_t& port);
bool ParseMask(const std::string& field, uint8_t& mask);

}  // namespace miralux
