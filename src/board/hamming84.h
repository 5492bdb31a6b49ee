// Hamming 8/4 and parity as the chip uses them: a damaged header digit is
// still reported, with its data bits as received and an error flag.
#pragma once

#include <cstdint>

namespace board {

// A decoded Hamming 8/4 byte: the 4-bit value, and whether the byte had more
// errors than the code can correct. An uncorrectable byte still carries the
// data bits as received, because the chip reports them with an error flag.
struct Nibble {
  uint8_t value;
  bool error;
};

Nibble DecodeHamming84(uint8_t byte);

// True when the byte has an odd number of 1 bits (a good display byte).
bool HasOddParity(uint8_t byte);

}  // namespace board
