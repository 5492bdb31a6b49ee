/*
 * Emulates the VGA registers behind text mode: port writes land in register arrays, mostly through
 * index and data pairs, and accessors turn those into glyph pointers and colours. A text colour
 * goes through the attribute palette to a DAC entry and is then scaled to 8 bits. The CPU window
 * reaches only plane 2, gated by sequencer and graphics registers. Changes to plane 2, palette or
 * sequencer registers raise the generation counter that renderers compare. A mode reset leaves
 * plane 2 alone, so glyphs stay zero until LoadFont or window writes fill them.
 */
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Text-mode palette registers after a mode set: the 16 CGA colours as 6-bit
// codes (brown is 0x14, the bright colours use the secondary bits).
constexpr std::array<uint8_t, 16> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Offset of font block n in plane 2 (blocks 0..3 at 16 KB steps, 4..7 in
// between).
uint32_t FontBlockOffset(int block) {
  // Block 5 gives 1 * 0x4000 + 0x2000 = 0x6000. Blocks lie 0x2000 apart, exactly 256 glyphs of 32
  // bytes, and block 7 stops at the end of the plane.
  return static_cast<uint32_t>((block & 3) * 0x4000 + ((block >> 2) & 1) * 0x2000);
}

// Maps 63 to 255, 42 to 170 and 21 to 85; the mask keeps the result within a byte.
uint8_t Scale6To8(uint8_t v) { return static_cast<uint8_t>((v & 0x3F) * 255 / 63); }

}  // namespace

Vga::Vga() { ResetForMode(3); }

void Vga::Attach(PortBus& bus) {
  bus.Claim(0x3B4, 0x3B5, this);
  bus.Claim(0x3BA, 0x3BA, this);
  bus.Claim(0x3C0, 0x3DA, this);
}

void Vga::ResetForMode(uint8_t mode) {
  bool mono = mode == 7;
  // Map mask 0x03 leaves plane 2 out, so window writes are dropped until bit 2 is set.
  sequencer_ = {0x03, static_cast<uint8_t>(mode == 1 ? 0x08 : 0x00), 0x03, 0x00, 0x02};
  // Register 6 yields map select 3, or 2 for mono, so segment 0xA000 is unmapped after a reset.
  graphics_ = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, static_cast<uint8_t>(mono ? 0x0A : 0x0E),
               0x00, 0xFF};
  for (size_t i = 0; i < kDefaultPalette.size(); ++i) attribute_[i] = kDefaultPalette[i];
  if (mono) {
    // Mono palette: black, normal and bright green-white, as the BIOS sets.
    static constexpr std::array<uint8_t, 16> kMono = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08,
                                                      0x08, 0x08, 0x10, 0x18, 0x18, 0x18,
                                                      0x18, 0x18, 0x18, 0x18};
    for (size_t i = 0; i < kMono.size(); ++i) attribute_[i] = kMono[i];
  }
  attribute_[0x10] = mono ? 0x0E : 0x0C;
  attribute_[0x11] = 0x00;
  attribute_[0x12] = 0x0F;
  attribute_[0x13] = 0x08;
  attribute_[0x14] = 0x00;
  crtc_.fill(0);
  crtc_[0x09] = 0x4F;  // 16 scan lines per row
  crtc_[0x0A] = 0x0D;
  crtc_[0x0B] = 0x0E;
  misc_output_ = mono ? 0x66 : 0x67;
  attribute_index_ = 0x20;
  attribute_flip_flop_ = false;
  // The DAC's first 64 entries hold the 64 colours of the 6-bit code:
  // bits 0..2 blue, green, red at 2/3, bits 3..5 the same at 1/3.
  for (int i = 0; i < 256; ++i) {
    int c = i & 0x3F;
    auto level = [c](int primary, int secondary) {
      return static_cast<uint8_t>(((c >> primary) & 1) * 42 + ((c >> secondary) & 1) * 21);
    };
    // Code 0x14 has bits 2 and 4 set: red 42, green 21, blue 0, which is brown.
    dac_[i] = i < 64 ? std::array<uint8_t, 3>{level(2, 5), level(1, 4), level(0, 3)}
                     : std::array<uint8_t, 3>{0, 0, 0};
  }
  ++generation_;
}

void Vga::LoadFont(const uint8_t* glyphs, int count, int height, int block) {
  // A glyph slot holds 32 bytes; a larger copy would run into the next one.
  height = std::clamp(height, 0, kGlyphBytes);
  uint32_t base = FontBlockOffset(block);
  for (int g = 0; g < count && g < 256; ++g) {
    uint8_t* dst = plane2_.data() + base + g * kGlyphBytes;
    std::memset(dst, 0, kGlyphBytes);
    std::memcpy(dst, glyphs + g * height, height);
  }
  ++generation_;
}

bool Vga::MapsSegmentA000() const {
  int map = (graphics_[6] >> 2) & 0x03;
  return map == 0 || map == 1;
}

uint8_t Vga::ReadWindow(uint32_t offset) const {
  if ((graphics_[4] & 0x03) != 2) return 0x00;  // planes 0, 1 and 3 are not kept here
  return plane2_[offset & 0xFFFF];
}

void Vga::WriteWindow(uint32_t offset, uint8_t value) {
  if (!(sequencer_[2] & 0x04)) return;
  uint8_t& cell = plane2_[offset & 0xFFFF];
  if (cell != value) {
    cell = value;
    ++generation_;
  }
}

const uint8_t* Vga::Glyph(uint8_t code) const {
  // Character map select, map A: bits 5, 3 and 2 of sequencer register 3.
  uint8_t sel = sequencer_[3];
  // For 0x24, bits 2 and 3 give 1 and bit 5 moves down to give 4, so block 5.
  int block = ((sel >> 2) & 0x03) | ((sel >> 3) & 0x04);
  return plane2_.data() + FontBlockOffset(block) + code * kGlyphBytes;
}

Rgb Vga::TextColour(int colour) const {
  // Six bits reach only DAC entries 0..63. After a mode 3 reset, colour 6 maps to code 0x14 and
  // shows as 170, 85, 0.
  uint8_t code = attribute_[colour & 0x0F] & 0x3F;
  const auto& d = dac_[code];
  return {Scale6To8(d[0]), Scale6To8(d[1]), Scale6To8(d[2])};
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case 0x3C0:
      return attribute_index_;
    case 0x3C1:
      return attribute_[(attribute_index_ & 0x1F) % attribute_.size()];
    case 0x3C4:
      return sequencer_index_;
    case 0x3C5:
      return sequencer_index_ < sequencer_.size() ? sequencer_[sequencer_index_] : 0xFF;
    case 0x3C7:
      return 0x00;  // DAC state: in write mode
    case 0x3C8:
      return dac_write_index_;
    case 0x3C9: {
      uint8_t v = dac_[dac_read_index_][dac_component_];
      // Reads and writes share this component counter, so setting either index through 0x3C7 or
      // 0x3C8 restarts at red. The 8-bit index wraps from 255 to 0 and stays within the table.
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case 0x3CC:
      return misc_output_;
    case 0x3CE:
      return graphics_index_;
    case 0x3CF:
      return graphics_index_ < graphics_.size() ? graphics_[graphics_index_] : 0xFF;
    case 0x3B4:
    case 0x3D4:
      return crtc_index_;
    case 0x3B5:
    case 0x3D5:
      return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
    case 0x3BA:
    case 0x3DA:
      // Reading input status resets the attribute flip-flop to "index". The
      // retrace bits toggle so that wait-for-retrace loops end.
      attribute_flip_flop_ = false;
      // Flips bits 0 and 3 together, so reads alternate between 0x09 and 0x00.
      input_status_toggle_ ^= 0x09;
      return input_status_toggle_;
    default:
      return 0xFF;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C0:
      if (!attribute_flip_flop_) {
        attribute_index_ = value;
      } else {
        // The low five bits pick the register; bit 5 is the display enable flag and stays in the
        // index.
        uint8_t index = attribute_index_ & 0x1F;
        if (index < attribute_.size() && attribute_[index] != value) {
          attribute_[index] = value;
          ++generation_;
        }
      }
      attribute_flip_flop_ = !attribute_flip_flop_;
      break;
    case 0x3C2:
      if (misc_output_ != value) ++generation_;
      misc_output_ = value;
      break;
    case 0x3C4:
      sequencer_index_ = value;
      break;
    case 0x3C5:
      if (sequencer_index_ < sequencer_.size()) {
        if (sequencer_[sequencer_index_] != value) ++generation_;
        sequencer_[sequencer_index_] = value;
      }
      break;
    case 0x3C7:
      dac_read_index_ = value;
      dac_component_ = 0;
      break;
    case 0x3C8:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case 0x3C9:
      dac_[dac_write_index_][dac_component_] = value & 0x3F;
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_write_index_;
        ++generation_;
      }
      break;
    case 0x3CE:
      graphics_index_ = value;
      break;
    case 0x3CF:
      // The generation stays put: these registers steer CPU access to the window, not glyphs,
      // colours or cell width.
      if (graphics_index_ < graphics_.size()) graphics_[graphics_index_] = value;
      break;
    case 0x3B4:
    case 0x3D4:
      crtc_index_ = value;
      break;
    case 0x3B5:
    case 0x3D5:
      if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = value;
      break;
    default:
      break;
  }
}

}  // namespace pc
