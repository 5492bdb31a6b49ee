// A bus master that drives the two-wire bus directly, without a PC: for
// tests and measurements of the chip on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/i2c_wire.h"

namespace board {

class WireMaster {
 public:
  explicit WireMaster(I2cWire& wire) : wire_(wire) {}

  void Start();
  void Stop();
  // True when the slave acknowledged.
  bool WriteByte(uint8_t value);
  uint8_t ReadByte(bool last);

  // Whole transfers; false when a byte was not acknowledged. Both end with a
  // STOP in every case.
  bool Write(uint8_t address, const std::vector<uint8_t>& data);
  bool Read(uint8_t address, size_t count, std::vector<uint8_t>& data);

 private:
  I2cWire& wire_;
};

}  // namespace board
