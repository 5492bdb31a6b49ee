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
  // The device answers ports first..last (inclusive). Later claims win over
  // earlier ones where ranges overlap. The bus does not own the device.
  void Claim(uint16_t first, uint16_t last, PortDevice* device);
  // Removes every claim of the device.
  void Release(PortDevice* device);

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // Low byte to port, high byte to port + 1, as the CPU does.
  void OutWord(uint16_t port, uint16_t value);

  uint64_t accesses() const { return accesses_; }

 private:
  PortDevice* Find(uint16_t port) const;

  struct Range {
    uint16_t first, last;
    PortDevice* device;
  };
  std::vector<Range> ranges_;
  uint64_t accesses_ = 0;
};

}  // namespace pc
