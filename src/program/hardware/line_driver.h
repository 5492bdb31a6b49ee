// The I2C lines as the selected port interface drives them: LPT (printer
// port), ELV card, QZ card or generic PORT lines. BindInterface picks the
// variant; the five line operations then act through the bound one.
#pragma once

#include <cstdint>

#include "program/program.h"

namespace miralux {

// Binds the line operations of the first set interface flag in the order
// LPT, ELV, QZ, PORT; with no flag set the binding stays as it was.
void BindInterface(Program& p);

void SdaLow(Program& p);
void SdaHigh(Program& p);
void SclLow(Program& p);   // ends with BitDelay
void SclHigh(Program& p);  // ends with BitDelay
// The data line level, 1 = high.
uint8_t SdaRead(Program& p);

// A busy loop of BitDelayCount passes (0 = 65536); returns the passes run.
uint32_t BitDelay(Program& p);

}  // namespace miralux
