// Odd parity of teletext display bytes: 7 data bits, bit 7 makes the number
// of ones odd.
#pragma once

#include <cstdint>

namespace broadcast {

// `c` (low 7 bits) with bit 7 set so the byte has odd parity.
uint8_t AddOddParity(uint8_t c);
// Whether the byte has odd parity (it arrived without a detectable error).
bool HasOddParity(uint8_t byte);
// The 7-bit character of a byte, parity bit removed.
inline uint8_t StripParity(uint8_t byte) { return byte & 0x7F; }

}  // namespace broadcast
