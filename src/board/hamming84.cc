#include "board/hamming84.h"

#include <array>
#include <bit>

namespace board {
namespace {

constexpr std::array<uint8_t, 16> kCodeWords = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

// The data bits D1..D4 sit in bits 1, 3, 5 and 7.
constexpr uint8_t RawDataBits(uint8_t byte) {
  return ((byte >> 1) & 1) | ((byte >> 2) & 2) | ((byte >> 3) & 4) | ((byte >> 4) & 8);
}

struct Table {
  std::array<Nibble, 256> entries{};
  constexpr Table() {
    for (int b = 0; b < 256; ++b) {
      int best = 0, best_distance = 9;
      for (int v = 0; v < 16; ++v) {
        const int distance = std::popcount(static_cast<unsigned>(b ^ kCodeWords[v]));
        if (distance < best_distance) {
          best_distance = distance;
          best = v;
        }
      }
      // Distance 2 or more is ambiguous for this code: a double error.
      entries[b] = best_distance <= 1
                       ? Nibble{static_cast<uint8_t>(best), false}
                       : Nibble{RawDataBits(static_cast<uint8_t>(b)), true};
    }
  }
};

constexpr Table kTable;

}  // namespace

Nibble DecodeHamming84(uint8_t byte) { return kTable.entries[byte]; }

bool HasOddParity(uint8_t byte) { return std::popcount(static_cast<unsigned>(byte)) % 2 == 1; }

}  // namespace board
