#include "program/hardware/display_adapter.h"

#include <vector>

#include "pc/machine.h"
#include "program/display/national_font.h"
#include "program/program.h"
#include "program/ui/screen.h"
#include "program/ui/texts.h"

namespace miralux {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kAttributeController = 0x3C0;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint16_t kMiscOutputWrite = 0x3C2;
constexpr uint16_t kMiscOutputRead = 0x3CC;
constexpr uint16_t kFontSegment = 0xA000;

// The runtime's error for a block read that got fewer bytes than asked for.
constexpr uint16_t kShortReadError = 100;

// index <- value as one word write: index in the low byte, value in the high.
void WriteIndexed(pc::Machine& m, uint16_t port, uint8_t index, uint8_t value) {
  m.OutWord(port, static_cast<uint16_t>(value << 8 | index));
}

struct PaletteEntry {
  uint8_t index, value;
};

// Yellow, white and red are the three colours the two palettes differ in.
void WritePalette(pc::Machine& m, const PaletteEntry (&entries)[3]) {
  m.In(kInputStatus);  // flip-flop to index state
  for (const PaletteEntry& e : entries) {
    m.Out(kAttributeController, e.index);
    m.Out(kAttributeController, e.value);
  }
  m.Out(kAttributeController, 0x20);  // palette access off, display on
  m.In(kInputStatus);
}

void SetCellWidth(pc::Machine& m, bool eight_dots) {
  m.DisableInterrupts();
  const uint8_t misc = m.In(kMiscOutputRead) & 0xF3;
  m.Out(kMiscOutputWrite, eight_dots ? misc : static_cast<uint8_t>(misc | 0x04));
  m.Out(kSequencerIndex, 0);  // synchronous reset while the clock changes
  m.Out(kSequencerData, 0x01);
  m.Out(kSequencerIndex, 1);
  const uint8_t clocking = m.In(kSequencerData);
  m.Out(kSequencerData,
        eight_dots ? static_cast<uint8_t>(clocking | 0x01) : static_cast<uint8_t>(clocking & 0xFE));
  m.Out(kSequencerIndex, 0);
  m.Out(kSequencerData, 0x03);
  m.EnableInterrupts();
}

// Ends the program over a bad character set file. The font plane is closed
// first so that the built-in font and the message reach a text screen.
[[noreturn]] void FontFileFailed(Program& p, uint16_t error) {
  FontPlaneClose(p);
  CheckIoResult(p, error);
  p.machine.Terminate(1);  // CheckIoResult never returns on an error
}

}  // namespace

void SetDisplayMode(Program& p, uint8_t mode) {
  SetScreenMode(p, mode, 15, 0);
  if (p.settings.UseVgaFont) LoadVgaFont(p);
  // The adapter starts with brown at 6; teletext yellow needs the normal
  // palette's yellow when the bright one is not wanted.
  if (p.settings.BrightColours)
    SetBrightPalette(p);
  else
    SetNormalPalette(p);
  if (p.settings.EightDotCharacters) SetEightDotCells(p);
}

void LoadVgaFont(Program& p) {
  pc::Machine& m = p.machine;
  pc::Dos& dos = m.dos();
  FontPlaneOpen(p);
  pc::DosHandle handle = 0;
  if (uint16_t error = dos.Open(kVgaFontFile, pc::DosOpenMode::kRead, &handle)) {
    FontFileFailed(p, error);
  }
  std::vector<uint8_t> block(kVgaFontBytes);
  uint32_t got = 0;
  uint16_t error = dos.Read(handle, block.data(), kVgaFontBytes, &got);
  if (error == 0 && got < kVgaFontBytes) error = kShortReadError;
  if (error != 0) {
    dos.Close(handle);
    FontFileFailed(p, error);
  }
  for (uint32_t offset = 0; offset < kVgaFontBytes; ++offset) {
    m.Poke(kFontSegment, static_cast<uint16_t>(offset), block[offset]);
  }
  FontPlaneClose(p);
  dos.Close(handle);
  ReloadNationalGlyphs(p);
}

void RestoreRomFont(Program& p) { p.machine.LoadRomFont(); }

void SetBrightPalette(Program& p) { WritePalette(p.machine, {{6, 0x3E}, {7, 0x3F}, {4, 0x24}}); }

void SetNormalPalette(Program& p) {
  // 0x06 rather than the adapter's start-up brown (0x14): the page's yellow.
  WritePalette(p.machine, {{6, 0x06}, {7, 0x07}, {4, 0x04}});
}

void SetEightDotCells(Program& p) { SetCellWidth(p.machine, true); }
void SetNineDotCells(Program& p) { SetCellWidth(p.machine, false); }

void FontPlaneOpen(Program& p) {
  pc::Machine& m = p.machine;
  m.DisableInterrupts();
  WriteIndexed(m, kSequencerIndex, 0, 0x01);  // synchronous reset
  WriteIndexed(m, kSequencerIndex, 2, 0x04);  // write plane 2 only
  WriteIndexed(m, kSequencerIndex, 4, 0x07);  // sequential access
  WriteIndexed(m, kSequencerIndex, 0, 0x03);
  m.EnableInterrupts();
  WriteIndexed(m, kGraphicsIndex, 4, 0x02);  // read plane 2
  WriteIndexed(m, kGraphicsIndex, 5, 0x00);  // no odd/even
  WriteIndexed(m, kGraphicsIndex, 6, 0x00);  // memory at 0xA000
}

void FontPlaneClose(Program& p) {
  pc::Machine& m = p.machine;
  m.DisableInterrupts();
  WriteIndexed(m, kSequencerIndex, 0, 0x01);
  WriteIndexed(m, kSequencerIndex, 2, 0x03);  // planes 0 and 1
  WriteIndexed(m, kSequencerIndex, 4, 0x03);  // odd/even
  WriteIndexed(m, kSequencerIndex, 0, 0x03);
  m.EnableInterrupts();
  WriteIndexed(m, kGraphicsIndex, 4, 0x00);
  WriteIndexed(m, kGraphicsIndex, 5, 0x10);
  WriteIndexed(m, kGraphicsIndex, 6, 0x0E);  // odd/even, memory at 0xB800
  // Monochrome text lives at 0xB000; the odd/even chain bit is left out
  // there, as the program never sets mode 7 itself.
  if (m.VideoMode() == 7) WriteIndexed(m, kGraphicsIndex, 6, 0x08);
}

}  // namespace miralux
