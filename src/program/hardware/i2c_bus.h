// The I2C bus as the PC drives it, one line change at a time. The PC is the
// only master: no arbitration, no clock stretching, no time-out. A missing
// acknowledge is the only failure seen; transfers always end with a STOP, so
// the bus is left idle whatever happened.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace miralux {

void I2cStart(Program& p);
void I2cStop(Program& p);
// True when the receiver acknowledged.
bool I2cWriteByte(Program& p, uint8_t value);
// `last` = no acknowledge after this byte.
uint8_t I2cReadByte(Program& p, bool last);

// `address` is the whole first byte, read/write bit included. True when every
// byte was acknowledged; sending stops at the first byte that is not.
bool I2cWrite(Program& p, uint8_t address, uint16_t count, const uint8_t* data);
// True when the device acknowledged its address; then `count` bytes (at
// least 1) are stored in `buffer`, otherwise nothing is.
bool I2cRead(Program& p, uint8_t address, uint16_t count, uint8_t* buffer);

}  // namespace miralux
