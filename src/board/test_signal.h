// Builders for small teletext packet streams in tests and measurements.
#pragma once

#include <cstdint>
#include <string_view>

#include "broadcast/hamming.h"
#include "broadcast/packet.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"

namespace board::test_signal {

inline uint8_t Hamming84(int nibble) { return broadcast::Hamming84Encode(nibble & 15); }
inline uint8_t OddParity(char c) { return broadcast::AddOddParity(static_cast<uint8_t>(c)); }

// Header control bits, numbered as in the broadcast standard.
struct Control {
  bool c4_erase = false, c5 = false, c6 = false, c7 = false, c8 = false, c9 = false, c10 = false,
       c11_serial = false;
  int national = 0;  // C12..C14 as a 3-bit number, C12 in bit 0
};

// A page header of page `page` (0x100..0x8FF), with the subcode written as
// the four digits S4 S3 S2 S1 (0x0000..0x3F7F) and `text` in display columns
// 8..39 (padded with spaces).
inline broadcast::Packet Header(int page, int subcode, const Control& c, std::string_view text) {
  broadcast::PageHeader h;
  h.magazine = ((page >> 8) & 7) == 0 ? 8 : (page >> 8) & 7;
  h.page = page & 0xFF;
  h.subcode = static_cast<uint16_t>((subcode & 0xF) | ((subcode >> 4) & 7) << 4 |
                                    ((subcode >> 8) & 0xF) << 7 | ((subcode >> 12) & 3) << 11);
  const bool bits[] = {c.c4_erase, c.c5, c.c6, c.c7, c.c8, c.c9, c.c10, c.c11_serial};
  for (int i = 0; i < 8; ++i) {
    if (bits[i]) h.control |= static_cast<uint16_t>(1 << (4 + i));
  }
  h.national_option = static_cast<uint8_t>(c.national & 7);
  broadcast::Packet p{};
  broadcast::BuildHeader(p, h, text);
  return p;
}

// A display row packet of `magazine` (1..8) with `text` padded with spaces.
inline broadcast::Packet Row(int magazine, int row, std::string_view text) {
  broadcast::Packet p{};
  broadcast::BuildRow(p, magazine, row, text);
  return p;
}

}  // namespace board::test_signal
