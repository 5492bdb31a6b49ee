// A decoder chip on its own wire with a master to talk to it: the fixture of
// the chip's tests and measurements.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "board/decoder_chip.h"
#include "board/i2c_slave.h"
#include "board/i2c_wire.h"
#include "board/wire_master.h"

namespace board {

using Bytes = std::vector<uint8_t>;

struct ChipOnWire {
  I2cWire wire;
  DecoderChip chip;
  I2cSlave slave{wire, chip};
  WireMaster master{wire};

  bool Write(const Bytes& data) { return master.Write(DecoderChip::kWriteAddress, data); }
  Bytes Read(size_t count) {
    Bytes out;
    EXPECT_TRUE(master.Read(DecoderChip::kReadAddress, count, out));
    return out;
  }
  Bytes ReadMemory(int memory, int row, int column, size_t count) {
    EXPECT_TRUE(Write({8, uint8_t(memory), uint8_t(row), uint8_t(column)}));
    return Read(count);
  }
  // Request bytes: magazine, tens, units, S4, S3, S2, S1.
  void Request(int memory, const Bytes& request) {
    Bytes data = {2, uint8_t(memory * 16)};
    data.insert(data.end(), request.begin(), request.end());
    ASSERT_TRUE(Write(data));
  }
  // The program's seen-marks in the control row, set as after a reported
  // arrival; a capture that ends clears them.
  void Mark(int memory) { ASSERT_TRUE(Write({8, uint8_t(memory), 25, 8, 0x10, 0x20})); }
  bool Marked(int memory) const {
    const auto& control = chip.memory(memory)[25];
    return (control[8] & 0x10) || (control[9] & 0x20);
  }
};

}  // namespace board
