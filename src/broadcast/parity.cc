/*
 * Counts ones to choose bit 7 of a byte to send and to check a received one.
 */
#include "broadcast/parity.h"

#include <bit>

namespace broadcast {

uint8_t AddOddParity(uint8_t c) {
  const uint8_t low = c & 0x7F;
  return std::popcount(low) % 2 == 0 ? static_cast<uint8_t>(low | 0x80) : low;
}

bool HasOddParity(uint8_t byte) { return std::popcount(byte) % 2 == 1; }

}  // namespace broadcast
