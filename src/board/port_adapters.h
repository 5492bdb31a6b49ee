// The four ways a PC reaches the decoder board's two-wire bus, each a device
// on the PC's port bus:
//   - printer-port adapter: data bit 7 pulls SDA low (inverting stage), data
//     bit 0 is SCL; status bit 7 (busy) reads 0 while SDA is high;
//   - ELV card: a write-only register, bit 0 SDA and bit 1 SCL (1 = released);
//     reading it returns SDA in bit 0;
//   - QZ card: nothing is written; reads of four addresses are commands
//     (B: SCL high, B+1: SCL low, B+2: release SDA and read it, B+3: SDA low);
//   - generic port lines: SDA out, SCL out and SDA in on any bit of any port,
//     each possibly inverted.
// Every port access first calls the touch hook, so the chip can take in the
// signal up to the moment of the access.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "board/i2c_wire.h"
#include "pc/port_bus.h"

namespace board {

class LineAdapter : public pc::PortDevice {
 public:
  explicit LineAdapter(I2cWire& wire) : wire_(wire) {}
  // Claims the adapter's ports on the bus.
  virtual void Attach(pc::PortBus& bus) = 0;
  void SetTouchHook(std::function<void()> hook) { touch_ = std::move(hook); }

 protected:
  void Touch() {
    if (touch_) touch_();
  }
  I2cWire& wire_;

 private:
  std::function<void()> touch_;
};

class PrinterPortAdapter : public LineAdapter {
 public:
  PrinterPortAdapter(I2cWire& wire, uint16_t base);
  void Attach(pc::PortBus& bus) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint16_t base_;
  uint8_t data_ = 0x01;  // both lines released
  uint8_t control_ = 0x0C;
};

class ElvCard : public LineAdapter {
 public:
  ElvCard(I2cWire& wire, uint16_t base);
  void Attach(pc::PortBus& bus) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint16_t base_;
};

class QzCard : public LineAdapter {
 public:
  QzCard(I2cWire& wire, uint16_t base);
  void Attach(pc::PortBus& bus) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint16_t base_;
};

// One line of the generic interface; `inverted` flips its sense. An output
// line is released (high) when its mask bits are all set, or all clear when
// inverted; an input line shows the SDA level in its mask bits, flipped when
// inverted.
struct PortLineSpec {
  uint16_t port = 0;
  uint8_t mask = 0;
  bool inverted = false;
  bool operator==(const PortLineSpec&) const = default;
};

struct PortLinesSpec {
  PortLineSpec sda_out{0x300, 0x01, true};
  PortLineSpec scl_out{0x300, 0x02, true};
  PortLineSpec sda_in{0x301, 0x01, false};
  bool operator==(const PortLinesSpec&) const = default;
};

class PortLinesAdapter : public LineAdapter {
 public:
  PortLinesAdapter(I2cWire& wire, const PortLinesSpec& placement);
  void Attach(pc::PortBus& bus) override;
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  static bool Released(const PortLineSpec& line, uint8_t value);
  PortLinesSpec spec_;
  std::map<uint16_t, uint8_t> latches_;  // the written value of every port used
};

}  // namespace board
