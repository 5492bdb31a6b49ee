// Builders for small teletext packet streams in tests and measurements.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "broadcast/packet.h"

namespace board::test_signal {

inline uint8_t Hamming84(int nibble) {
  static constexpr std::array<uint8_t, 16> kCodes = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73,
                                                     0x38, 0x2F, 0xD0, 0xC7, 0x8C, 0x9B,
                                                     0xA1, 0xB6, 0xFD, 0xEA};
  return kCodes[nibble & 15];
}

inline uint8_t OddParity(char c) {
  uint8_t byte = static_cast<uint8_t>(c) & 0x7F;
  int ones = 0;
  for (int i = 0; i < 7; ++i) ones += (byte >> i) & 1;
  return (ones % 2 == 0) ? static_cast<uint8_t>(byte | 0x80) : byte;
}

// magazine 1..8, row 0..31.
inline void SetAddress(broadcast::Packet& p, int magazine, int row) {
  p[0] = Hamming84((magazine & 7) | ((row & 1) << 3));
  p[1] = Hamming84(row >> 1);
}

// Header control bits, numbered as in the broadcast standard.
struct Control {
  bool c4_erase = false, c5 = false, c6 = false, c7 = false, c8 = false, c9 = false,
       c10 = false, c11_serial = false;
  int national = 0;  // C12..C14 as a 3-bit number, C12 in bit 0
};

// A page header of page `page` (0x100..0x8FF, magazine 8 as 0x8nn), subcode
// 0..0x3F7F, with `text` in display columns 8..39 (padded with spaces).
inline broadcast::Packet Header(int page, int subcode, const Control& c, std::string_view text) {
  broadcast::Packet p{};
  const int magazine = (page >> 8) & 7;
  SetAddress(p, magazine, 0);
  p[2] = Hamming84(page & 15);
  p[3] = Hamming84((page >> 4) & 15);
  p[4] = Hamming84(subcode & 15);
  p[5] = Hamming84(((subcode >> 4) & 7) | (c.c4_erase ? 8 : 0));
  p[6] = Hamming84((subcode >> 8) & 15);
  p[7] = Hamming84(((subcode >> 12) & 3) | (c.c5 ? 4 : 0) | (c.c6 ? 8 : 0));
  p[8] = Hamming84((c.c7 ? 1 : 0) | (c.c8 ? 2 : 0) | (c.c9 ? 4 : 0) | (c.c10 ? 8 : 0));
  p[9] = Hamming84((c.c11_serial ? 1 : 0) | ((c.national & 7) << 1));
  for (int i = 0; i < 32; ++i) p[10 + i] = OddParity(i < int(text.size()) ? text[i] : ' ');
  return p;
}

// A display row packet of `magazine` (1..8) with `text` padded with spaces.
inline broadcast::Packet Row(int magazine, int row, std::string_view text) {
  broadcast::Packet p{};
  SetAddress(p, magazine, row);
  for (int i = 0; i < 40; ++i) p[2 + i] = OddParity(i < int(text.size()) ? text[i] : ' ');
  return p;
}

}  // namespace board::test_signal
