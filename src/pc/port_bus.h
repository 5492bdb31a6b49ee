// The I/O port space: devices claim port ranges; an unclaimed port reads
// 0xFF and ignores writes, like an empty ISA bus.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

class PortBus {
 public:
  PortBus();

  // The device answers ports first..last (inclusive). Later claims win over
  // earlier ones where ranges overlap. The bus does not own the device.
  void Claim(uint16_t first, uint16_t last, PortDevice* device);
  // Removes every claim of the device; ports it covered fall back to earlier
  // claims still standing.
  void Release(PortDevice* device);
  // The device answering `port`, or nullptr.
  PortDevice* DeviceAt(uint16_t port) const { return table_[port]; }

  uint8_t In(uint16_t port) {
    ++accesses_;
    PortDevice* d = table_[port];
    return d ? d->In(port) : 0xFF;
  }
  void Out(uint16_t port, uint8_t value) {
    ++accesses_;
    if (PortDevice* d = table_[port]) d->Out(port, value);
  }
  // Low byte to port, high byte to port + 1, as the CPU does.
  void OutWord(uint16_t port, uint16_t value) {
    Out(port, static_cast<uint8_t>(value));
    Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  }

  uint64_t accesses() const { return accesses_; }

 private:
  void Rebuild();

  struct Range {
    uint16_t first, last;
    PortDevice* device;
  };
  std::vector<Range> ranges_;
  // One entry per port: decoding costs one load per access.
  std::vector<PortDevice*> table_;
  uint64_t accesses_ = 0;
};

}  // namespace pc
