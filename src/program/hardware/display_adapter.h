// The display adapter: text modes with the program's character set, the
// brighter palette and 8-dot character cells. A BIOS mode switch resets all
// three, so every mode switch goes through SetDisplayMode, which applies the
// settings again.
#pragma once

#include <cstdint>

namespace miralux {

struct Program;

// Mode 1 (40 x 25) or 3 (80 x 25) colour text, then the font, palette and
// cell width that the settings ask for.
void SetDisplayMode(Program& p, uint8_t mode);

// Loads "miralux.vga" (its first 8192 bytes) into font block 0. A missing,
// unreadable or short file ends the program: built-in font back,
// "Dateifehler : " and the error number, exit code 1.
void LoadVgaFont(Program& p);
// The built-in 8 x 16 character set back into font block 0.
void RestoreRomFont(Program& p);

void SetBrightPalette(Program& p);
void SetNormalPalette(Program& p);
void SetEightDotCells(Program& p);
void SetNineDotCells(Program& p);

// Map plane 2 (the character generator) at segment 0xA000 for sequential
// writes, and back to colour text access. Only LoadVgaFont needs them.
void FontPlaneOpen(Program& p);
void FontPlaneClose(Program& p);

// The character set file and the part of it that is used.
inline constexpr const char* kVgaFontFile = "miralux.vga";
inline constexpr uint32_t kVgaFontBytes = 8192;

}  // namespace miralux
