#include "host/screen_frame.h"

namespace host {

Rgb EgaColour(uint8_t code) {
  auto level = [code](int primary_bit, int secondary_bit) {
    return static_cast<uint8_t>(((code >> primary_bit) & 1) * 0xAA +
                                ((code >> secondary_bit) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

std::array<Rgb, 16> StandardTextPalette() {
  static constexpr uint8_t kCodes[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::array<Rgb, 16> palette;
  for (int i = 0; i < 16; ++i) palette[i] = EgaColour(kCodes[i]);
  return palette;
}

}  // namespace host
