// The chip's page memories: 8 of 26 rows x 40 bytes. Rows 0..23 hold the
// page (row 0 the header), row 24 the extra row, row 25 the control bytes.
#pragma once

#include <array>
#include <cstdint>

namespace board {

constexpr int kPageMemories = 8;
constexpr int kMemoryRows = 26;
constexpr int kMemoryColumns = 40;
constexpr int kRegisters = 12;

using MemoryRow = std::array<uint8_t, kMemoryColumns>;
using PageMemory = std::array<MemoryRow, kMemoryRows>;
using PageMemories = std::array<PageMemory, kPageMemories>;
using Registers = std::array<uint8_t, kRegisters>;

// Register bits the chip acts on.
constexpr uint8_t kR0StatusRead = 0x01;     // R0: reads at 11 return the status
constexpr uint8_t kR0NoClock = 0x10;        // R0: no clock into the display memory
constexpr uint8_t kR1ExtensionRows = 0x10;  // R1: X/24 is stored in row 24
constexpr uint8_t kR1AcquisitionOff = 0x20;
constexpr uint8_t kR1EightBit = 0x40;  // R1: bytes stored as received
constexpr uint8_t kR7Reveal = 0x20;
constexpr uint8_t kR8Clear = 0x08;

// Control row bits the program uses as its seen-marks; a capture writes both
// as 0, a fresh request sets the second.
constexpr int kControlRow = 25;
constexpr uint8_t kFoundMark = 0x10;      // row 25 column 8
constexpr uint8_t kSearchingMark = 0x20;  // row 25 column 9

}  // namespace board
