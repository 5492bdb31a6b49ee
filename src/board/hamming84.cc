#include "board/hamming84.h"

#include "broadcast/hamming.h"
#include "broadcast/parity.h"

namespace board {

Nibble DecodeHamming84(uint8_t byte) {
  const int value = broadcast::Hamming84Decode(byte);
  if (value != broadcast::kHammingUncorrectable) return Nibble{static_cast<uint8_t>(value), false};
  // The data bits D1..D4 as they came, in bits 1, 3, 5 and 7.
  const uint8_t raw = ((byte >> 1) & 1) | ((byte >> 2) & 2) | ((byte >> 3) & 4) | ((byte >> 4) & 8);
  return Nibble{raw, true};
}

bool HasOddParity(uint8_t byte) { return broadcast::HasOddParity(byte); }

}  // namespace board
