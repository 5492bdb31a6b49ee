/*
 * Keeps claims in order and flattens them into a per-port table, replaying the list after a
 * release so that later claims still win.
 */
#include "pc/port_bus.h"

#include <algorithm>

namespace pc {

PortBus::PortBus() : table_(0x10000, nullptr) {}

void PortBus::Claim(uint16_t first, uint16_t last, PortDevice* device) {
  if (last < first) std::swap(first, last);
  ranges_.push_back({first, last, device});
  // A 16-bit counter would wrap at 0xFFFF and never end.
  for (uint32_t p = first; p <= last; ++p) table_[p] = device;
}

void PortBus::Release(PortDevice* device) {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
  Rebuild();
}

void PortBus::Rebuild() {
  std::fill(table_.begin(), table_.end(), nullptr);
  for (const Range& r : ranges_)
    for (uint32_t p = r.first; p <= r.last; ++p) table_[p] = r.device;
}

}  // namespace pc
