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
// Every port access touches the signal sync, so the chip takes in the signal
// up to the moment of the access: before any change on the bus, which the
// chip could answer.
#pragma once

#include <array>
#include <cstdint>

#include "board/i2c_wire.h"
#include "board/signal_sync.h"
#include "pc/port_bus.h"

namespace board {

class LineAdapter : public pc::PortDevice {
 public:
  explicit LineAdapter(I2cWire& wire) : wire_(wire) {}
  // Claims the adapter's ports on the bus.
  virtual void Attach(pc::PortBus& bus) = 0;
  void SetSignalSync(SignalSync* sync) { sync_ = sync; }

 protected:
  void Touch() {
    if (sync_ != nullptr) sync_->Touch();
  }
  // The end of a read that changes nothing on the bus, so that the chip may
  // as well take in the signal after the value is known: returns `value`.
  // The catching up is a tail call, and the common path a leaf.
  uint8_t Touched(uint8_t value) {
    if (sync_ != nullptr && sync_->Behind()) [[unlikely]]
      return CatchUpAndReturn(value);
    return value;
  }
  I2cWire& wire_;

 private:
  [[gnu::noinline]] uint8_t CatchUpAndReturn(uint8_t value) {
    sync_->CatchUpNow();
    return value;
  }
  SignalSync* sync_ = nullptr;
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
  // The written value of the port of each line; lines on one port share
  // the slot of the first of them.
  uint8_t& Latch(int line) { return latches_[slot_[line]]; }
  // Slot of the port `port`, or -1; at most three compares.
  int SlotOf(uint16_t port) const;

  enum Line { kSdaOut, kSclOut, kSdaIn, kLines };
  PortLinesSpec spec_;
  std::array<uint16_t, kLines> ports_{};
  std::array<int, kLines> slot_{};
  std::array<uint8_t, kLines> latches_{};
};

}  // namespace board
