// State of the hardware subsystem, one member of Program: the bound I2C line
// operations, the copies of hardware registers that cannot be read back, and
// the read status of the page memories.
#pragma once

#include <array>
#include <cstdint>

namespace miralux {

struct Program;

// The five line operations of the selected interface variant.
struct LineDriver {
  void (*SdaLow)(Program&) = nullptr;
  void (*SdaHigh)(Program&) = nullptr;
  void (*SclLow)(Program&) = nullptr;
  void (*SclHigh)(Program&) = nullptr;
  // The data line level, 1 = high.
  uint8_t (*SdaRead)(Program&) = nullptr;
};

// Base addresses of the printers LPT1, LPT2 and LPT3, searched in this order.
constexpr std::array<uint16_t, 3> PrinterPortTable = {0x378, 0x278, 0x3B0};

constexpr int kDecoderRegisters = 12;
constexpr int kDecoderPageMemories = 8;
// A transfer carries at most a 4-byte memory pointer and 255 text bytes.
constexpr int kTransferBufferSize = 4 + 255;

struct HardwareState {
  // The line operations bound by BindInterface; until then, operations that
  // leave the bus alone and read a released data line.
  LineDriver Lines;
  // Last value written to the ELV card's output register.
  uint8_t ElvOutputByte = 0;
  // R0..R11 as the decoder was last told them.
  std::array<uint8_t, kDecoderRegisters> RegisterShadow{};
  // Per page memory: 0 the last DecoderReadPage finished, 2 it failed, 3 the
  // request timed out.
  std::array<uint8_t, kDecoderPageMemories> PageMemoryReadStatus{};
  // The last DecoderInit found no chip. A bus without one reads back zeros,
  // which look like an arrived page, so no page is waited for then.
  bool DecoderMissing = false;
  // Per page memory: counts the requests written to it and the times it was
  // cleared, so whoever armed it can tell whether it still holds what it
  // was asked for.
  std::array<uint32_t, kDecoderPageMemories> RequestSerial{};
  std::array<uint8_t, kTransferBufferSize> TransferBuffer{};
};

}  // namespace miralux
