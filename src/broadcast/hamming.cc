#include "broadcast/hamming.h"

#include <array>
#include <bit>

namespace broadcast {
namespace {

constexpr std::array<uint8_t, 16> kCodeWords = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

// Nearest code word for every byte; a byte at distance 2 from its nearest
// code word is ambiguous (distance 4 code) and therefore uncorrectable.
constexpr std::array<int8_t, 256> BuildDecodeTable() {
  std::array<int8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int best = kHammingUncorrectable;
    int best_distance = 9;
    for (int v = 0; v < 16; ++v) {
      const int distance = std::popcount(static_cast<unsigned>(b ^ kCodeWords[v]));
      if (distance < best_distance) {
        best_distance = distance;
        best = v;
      }
    }
    table[b] = static_cast<int8_t>(best_distance <= 1 ? best : kHammingUncorrectable);
  }
  return table;
}

constexpr std::array<int8_t, 256> kDecodeTable = BuildDecodeTable();

// Transmission positions 1..24 of the 24/18 code that hold data bits D1..D18.
constexpr std::array<int, 18> kDataPositions = {3,  5,  6,  7,  9,  10, 11, 12, 13,
                                                14, 15, 17, 18, 19, 20, 21, 22, 23};

uint32_t Bit(uint32_t word, int position) { return (word >> (position - 1)) & 1u; }

}  // namespace

uint8_t Hamming84Encode(uint8_t nibble) { return kCodeWords[nibble & 0x0F]; }

int Hamming84Decode(uint8_t byte) { return kDecodeTable[byte]; }

bool Hamming84IsCodeWord(uint8_t byte) {
  const int value = kDecodeTable[byte];
  return value >= 0 && kCodeWords[value] == byte;
}

void Hamming2418Encode(uint32_t data, uint8_t out[3]) {
  // Bit k-1 of `word` is transmission position k.
  uint32_t word = 0;
  for (int i = 0; i < 18; ++i) {
    word |= ((data >> i) & 1u) << (kDataPositions[i] - 1);
  }
  // Parity bits at positions 1, 2, 4, 8, 16 make each check group odd.
  for (int p = 1; p <= 16; p <<= 1) {
    uint32_t parity = 0;
    for (int pos = 1; pos <= 23; ++pos) {
      if ((pos & p) != 0) parity ^= Bit(word, pos);
    }
    if (parity == 0) word |= 1u << (p - 1);
  }
  // Position 24 makes the whole word odd.
  if (std::popcount(word) % 2 == 0) word |= 1u << 23;
  out[0] = static_cast<uint8_t>(word);
  out[1] = static_cast<uint8_t>(word >> 8);
  out[2] = static_cast<uint8_t>(word >> 16);
}

int32_t Hamming2418Decode(const uint8_t in[3]) {
  uint32_t word = in[0] | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16);
  int syndrome = 0;
  for (int p = 1; p <= 16; p <<= 1) {
    uint32_t parity = 0;
    for (int pos = 1; pos <= 23; ++pos) {
      if ((pos & p) != 0) parity ^= Bit(word, pos);
    }
    if (parity == 0) syndrome |= p;
  }
  const bool overall_odd = std::popcount(word) % 2 == 1;
  if (!overall_odd) {
    // One bit flipped: the syndrome names it (0 = the overall parity bit).
    if (syndrome > 23) return kHammingUncorrectable;
    if (syndrome != 0) word ^= 1u << (syndrome - 1);
  } else if (syndrome != 0) {
    return kHammingUncorrectable;
  }
  int32_t data = 0;
  for (int i = 0; i < 18; ++i) {
    data |= static_cast<int32_t>(Bit(word, kDataPositions[i])) << i;
  }
  return data;
}

}  // namespace broadcast
