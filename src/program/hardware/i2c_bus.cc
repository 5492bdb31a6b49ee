/*
 * Builds I2C transfers out of single line changes. I2cWrite and I2cRead frame their bytes between
 * a START and a STOP, and the byte routines leave SCL low in between. A START needs both lines
 * high beforehand, the state I2cStop leaves.
 */
#include "program/hardware/i2c_bus.h"

#include "program/hardware/line_driver.h"

namespace miralux {

void I2cStart(Program& p) {
  SdaLow(p);
  SclLow(p);
}

void I2cStop(Program& p) {
  SdaLow(p);
  SclHigh(p);
  SdaHigh(p);
  SclHigh(p);  // no change on the bus: one more bit time with the bus idle
}

bool I2cWriteByte(Program& p, uint8_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    if ((value >> bit) & 1) {
      SdaHigh(p);
    } else {
      SdaLow(p);
    }
    SclHigh(p);
    SclLow(p);
  }
  // Releases SDA for the ninth clock so that the receiver can pull it low as its acknowledge.
  SdaHigh(p);
  SclHigh(p);
  const bool ack = SdaRead(p) == 0;
  SclLow(p);
  return ack;
}

uint8_t I2cReadByte(Program& p, bool last) {
  SdaHigh(p);
  SclLow(p);
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    SclHigh(p);
    value = static_cast<uint8_t>(value << 1 | (SdaRead(p) & 1));
    SclLow(p);
  }
  if (last) {
    SdaHigh(p);
  } else {
    SdaLow(p);
  }
  SclHigh(p);
  SclLow(p);
  SdaHigh(p);
  return value;
}

bool I2cWrite(Program& p, uint8_t address, uint16_t count, const uint8_t* data) {
  I2cStart(p);
  bool ok = I2cWriteByte(p, address);
  for (uint16_t i = 0; ok && i < count; ++i) ok = I2cWriteByte(p, data[i]);
  I2cStop(p);
  return ok;
}

bool I2cRead(Program& p, uint8_t address, uint16_t count, uint8_t* buffer) {
  I2cStart(p);
  const bool ok = I2cWriteByte(p, address);
  if (ok && count > 0) {
    SdaHigh(p);
    // Stops one byte early: the last byte must go unacknowledged, which tells the device to stop
    // sending.
    for (uint16_t i = 0; i + 1 < count; ++i) buffer[i] = I2cReadByte(p, false);
    buffer[count - 1] = I2cReadByte(p, true);
  }
  I2cStop(p);
  return ok;
}

}  // namespace miralux
