// The slave half of the I2C protocol: sees START and STOP on the wire, shifts
// bytes in on rising clock edges, drives acknowledges and read bits after
// falling edges. What the bytes mean is up to the Device behind it.
#pragma once

#include <cstdint>

#include "board/i2c_wire.h"

namespace board {

class I2cSlave : public I2cWire::Listener {
 public:
  class Device {
   public:
    virtual ~Device() = default;
    // The first byte after a START (address with the read/write bit); true
    // acknowledges it and opens the transfer.
    virtual bool Select(uint8_t address_byte) = 0;
    // A byte written by the master; true acknowledges it.
    virtual bool Write(uint8_t value) = 0;
    // The next byte the master reads.
    virtual uint8_t Read() = 0;
    // A STOP ended the bus transaction (also sent when none was open).
    virtual void Stop() {}
  };

  I2cSlave(I2cWire& wire, Device& device);
  ~I2cSlave() override;
  I2cSlave(const I2cSlave&) = delete;
  I2cSlave& operator=(const I2cSlave&) = delete;

  void OnLinesChanged(bool sda, bool scl) override;

 private:
  enum class Phase {
    kIdle,      // waiting for a START
    kReceive,   // shifting a byte in
    kAckOut,    // we hold SDA low for one clock
    kTransmit,  // shifting a byte out
    kAckIn,     // the master acknowledges our byte (or not)
  };

  void Start();
  void RisingEdge(bool sda);
  void FallingEdge();
  void ByteReceived();
  void DriveBit();

  I2cWire& wire_;
  Device& device_;
  Phase phase_ = Phase::kIdle;
  bool addressed_ = false;  // the address byte has been taken
  bool reading_ = false;    // the transfer is a read
  bool acked_ = false;      // last byte in was acknowledged / ours was acked
  uint8_t shift_ = 0;
  int bits_ = 0;
  bool last_sda_ = true;
  bool last_scl_ = true;
};

}  // namespace board
