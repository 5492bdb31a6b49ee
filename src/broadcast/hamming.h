// Hamming codes of teletext: 8/4 for addresses, page headers and the TOP
// tables, 24/18 for enhancement triplets.
#pragma once

#include <cstdint>

namespace broadcast {

// Result of decoding one Hamming 8/4 byte.
constexpr int kHammingUncorrectable = -1;

// The code word that carries `nibble` (only its low 4 bits are used).
uint8_t Hamming84Encode(uint8_t nibble);
// The nibble 0..15 a byte carries, correcting a single bit error;
// kHammingUncorrectable for a double error.
int Hamming84Decode(uint8_t byte);
// Whether `byte` is exactly a code word (no correction needed).
bool Hamming84IsCodeWord(uint8_t byte);

// Encodes 18 data bits into three bytes, low byte first in `out`.
void Hamming2418Encode(uint32_t data, uint8_t out[3]);
// The 18 data bits of three received bytes, correcting a single bit error;
// kHammingUncorrectable for a double error.
int32_t Hamming2418Decode(const uint8_t in[3]);

}  // namespace broadcast
