// The VGA adapter as the program programs it: sequencer (0x3C4/0x3C5),
// graphics controller (0x3CE/0x3CF), attribute controller (0x3C0, index and
// data through one flip-flop that a read of input status 0x3DA resets),
// miscellaneous output (write 0x3C2, read 0x3CC), the DAC (0x3C7..0x3C9) and
// the CRT controller (0x3D4/0x3D5, 0x3B4/0x3B5). Plane 2, the character
// generator, is reachable by the CPU at segment 0xA000 while the sequencer and
// graphics controller map it there; renderers read glyphs, palette and cell
// width through the accessors.
#pragma once

#include <array>
#include <cstdint>

#include "pc/port_bus.h"

namespace pc {

struct Rgb {
  uint8_t r, g, b;  // 0..255
};

class Vga : public PortDevice {
 public:
  static constexpr uint32_t kPlaneBytes = 0x10000;
  static constexpr int kGlyphBytes = 32;

  Vga();

  // Claims 0x3B4..0x3B5, 0x3BA and 0x3C0..0x3DA.
  void Attach(PortBus& bus);
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // What a BIOS mode set does to the registers: text mode values for `mode`
  // (1, 3 or 7), default palette and DAC, 9-dot cells. The font itself is
  // loaded by the caller (LoadFont).
  void ResetForMode(uint8_t mode);
  // Writes `count` glyphs of `height` scan lines into font block `block`,
  // padding each to 32 bytes with zeros (the BIOS character set load).
  void LoadFont(const uint8_t* glyphs, int count, int height, int block = 0);

  // ---- CPU access to segment 0xA000 ---------------------------------------------
  // True while the registers map plane memory at 0xA000 (memory map select
  // 0 or 1 in graphics controller 6).
  bool MapsSegmentA000() const;
  // Accesses at `offset` within the 0xA000 window; writes reach the planes
  // the sequencer map mask enables (only plane 2 is kept), reads come from
  // the plane graphics controller 4 selects.
  uint8_t ReadWindow(uint32_t offset) const;
  void WriteWindow(uint32_t offset, uint8_t value);

  // ---- For renderers and tests -------------------------------------------------------
  // The 32 glyph bytes of `code` in the font block the character map select
  // register chooses (map A).
  const uint8_t* Glyph(uint8_t code) const;
  const uint8_t* plane2() const { return plane2_.data(); }
  // Attribute controller palette register 0..15 (6-bit colour code).
  uint8_t PaletteRegister(int index) const { return attribute_[index & 0x0F]; }
  // DAC entry (6-bit components).
  std::array<uint8_t, 3> Dac(int index) const { return dac_[index & 0xFF]; }
  // The colour a text attribute colour 0..15 shows, through palette and DAC.
  Rgb TextColour(int colour) const;
  // 8 or 9 pixels per character cell (sequencer clocking mode bit 0).
  int CellWidth() const { return (sequencer_[1] & 0x01) ? 8 : 9; }
  // Dot clock select of the miscellaneous output (bits 2..3).
  int DotClockSelect() const { return (misc_output_ >> 2) & 0x03; }
  uint8_t sequencer(int index) const { return sequencer_[index % sequencer_.size()]; }
  uint8_t graphics(int index) const { return graphics_[index % graphics_.size()]; }
  uint8_t attribute(int index) const { return attribute_[index % attribute_.size()]; }
  uint8_t crtc(int index) const { return crtc_[index % crtc_.size()]; }
  uint8_t misc_output() const { return misc_output_; }
  // True when the next write to 0x3C0 is a value (flip-flop in data state).
  bool attribute_expects_data() const { return attribute_flip_flop_; }
  // Whether the attribute controller passes the palette to the screen
  // (index bit 5 set on the last index write).
  bool display_enabled() const { return (attribute_index_ & 0x20) != 0; }
  // Bumped whenever glyphs, palette, DAC or cell width change, so renderers
  // can keep a cache.
  uint64_t generation() const { return generation_; }

 private:
  std::array<uint8_t, 0x10000> plane2_{};
  std::array<uint8_t, 5> sequencer_{};
  std::array<uint8_t, 9> graphics_{};
  std::array<uint8_t, 0x15> attribute_{};
  std::array<uint8_t, 0x19> crtc_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  uint8_t attribute_index_ = 0x20;
  uint8_t crtc_index_ = 0;
  bool attribute_flip_flop_ = false;
  uint8_t misc_output_ = 0x67;
  uint8_t dac_write_index_ = 0, dac_read_index_ = 0, dac_component_ = 0;
  uint8_t input_status_toggle_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace pc
