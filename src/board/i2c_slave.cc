/*
 * Follows the two lines as a state machine and turns their edges into calls on the Device. The
 * master's bits are sampled on rising clock edges; bytes are acted on, and bits and acknowledges
 * driven, on falling ones, when data may change. A byte thus ends at the falling edge after its
 * eighth bit, which calls Select or Write; the next falling edge ends the acknowledge and, in a
 * read, fetches the first byte to send. A START restarts the cycle from any phase.
 */
#include "board/i2c_slave.h"

namespace board {

I2cSlave::I2cSlave(I2cWire& wire, Device& device) : wire_(wire), device_(device) {
  // Starting from the real levels keeps the first change from being taken for an edge or a START
  // that never happened.
  last_sda_ = wire.sda();
  last_scl_ = wire.scl();
  wire_.SetListener(this);
}

I2cSlave::~I2cSlave() { wire_.SetListener(nullptr); }

void I2cSlave::OnLinesChanged(bool sda, bool scl) {
  const bool old_sda = last_sda_, old_scl = last_scl_;
  last_sda_ = sda;
  last_scl_ = scl;
  if (scl && old_scl && sda != old_sda) {
    // Data changing while the clock is high is a bus condition, not a bit.
    if (!sda) {
      Start();
    } else {
      phase_ = Phase::kIdle;
      wire_.SetSlaveSda(true);
      device_.Stop();
    }
    return;
  }
  if (scl && !old_scl) RisingEdge(sda);
  if (!scl && old_scl) FallingEdge();
}

void I2cSlave::Start() {
  wire_.SetSlaveSda(true);
  phase_ = Phase::kReceive;
  addressed_ = false;
  reading_ = false;
  shift_ = 0;
  bits_ = 0;
}

void I2cSlave::RisingEdge(bool sda) {
  switch (phase_) {
    case Phase::kReceive:
      shift_ = static_cast<uint8_t>(shift_ << 1 | (sda ? 1 : 0));
      ++bits_;
      break;
    case Phase::kAckIn:
      acked_ = !sda;
      break;
    default:
      break;
  }
}

void I2cSlave::FallingEdge() {
  switch (phase_) {
    case Phase::kReceive:
      // The clock's first fall after a START comes with bits_ at 0 and is passed over.
      if (bits_ == 8) ByteReceived();
      break;
    case Phase::kAckOut:
      wire_.SetSlaveSda(true);
      if (reading_) {
        shift_ = device_.Read();
        bits_ = 0;
        phase_ = Phase::kTransmit;
        DriveBit();
      } else {
        shift_ = 0;
        bits_ = 0;
        phase_ = Phase::kReceive;
      }
      break;
    case Phase::kTransmit:
      if (bits_ == 8) {
        wire_.SetSlaveSda(true);  // the master's acknowledge slot
        phase_ = Phase::kAckIn;
      } else {
        DriveBit();
      }
      break;
    case Phase::kAckIn:
      // Read is called only once the master has asked for more, since it may move the device on,
      // as it does the chip's memory cursor.
      if (acked_) {
        shift_ = device_.Read();
        bits_ = 0;
        phase_ = Phase::kTransmit;
        DriveBit();
      } else {
        // No acknowledge: the master is done reading; wait for the STOP.
        phase_ = Phase::kIdle;
      }
      break;
    case Phase::kIdle:
      break;
  }
}

void I2cSlave::ByteReceived() {
  bool ack;
  if (!addressed_) {
    addressed_ = true;
    reading_ = (shift_ & 1) != 0;
    ack = device_.Select(shift_);
  } else {
    ack = device_.Write(shift_);
  }
  if (ack) {
    wire_.SetSlaveSda(false);
    phase_ = Phase::kAckOut;
  } else {
    // Not for us (or refused): stay off the bus until the next START.
    phase_ = Phase::kIdle;
  }
}

void I2cSlave::DriveBit() {
  // The highest bit goes first, and a 1 means releasing the line: 0xA0 gives released, low,
  // released, then five lows.
  wire_.SetSlaveSda(((shift_ >> (7 - bits_)) & 1) != 0);
  ++bits_;
}

}  // namespace board
