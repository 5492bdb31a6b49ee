#include "board/port_adapters.h"

namespace board {

// ---- Printer port -----------------------------------------------------------

PrinterPortAdapter::PrinterPortAdapter(I2cWire& wire, uint16_t base)
    : LineAdapter(wire), base_(base) {}

void PrinterPortAdapter::Attach(pc::PortBus& bus) { bus.Claim(base_, base_ + 2, this); }

uint8_t PrinterPortAdapter::In(uint16_t port) {
  if (port == base_) return Touched(data_);
  if (port == base_ + 1) {
    // Busy is wired to SDA through an inverter; the other inputs idle high.
    return Touched(static_cast<uint8_t>((wire_.sda() ? 0x00 : 0x80) | 0x7F));
  }
  return Touched(control_);
}

void PrinterPortAdapter::Out(uint16_t port, uint8_t value) {
  Touch();
  if (port == base_) {
    data_ = value;
    wire_.SetMasterLines((value & 0x80) == 0, (value & 0x01) != 0);
  } else if (port == base_ + 2) {
    control_ = value;
  }
}

// ---- ELV card -----------------------------------------------------------------

ElvCard::ElvCard(I2cWire& wire, uint16_t base) : LineAdapter(wire), base_(base) {}

void ElvCard::Attach(pc::PortBus& bus) { bus.Claim(base_, base_, this); }

uint8_t ElvCard::In(uint16_t) {
  return Touched(static_cast<uint8_t>(0xFE | (wire_.sda() ? 1 : 0)));
}

void ElvCard::Out(uint16_t, uint8_t value) {
  Touch();
  wire_.SetMasterLines((value & 0x01) != 0, (value & 0x02) != 0);
}

// ---- QZ card --------------------------------------------------------------------

QzCard::QzCard(I2cWire& wire, uint16_t base) : LineAdapter(wire), base_(base) {}

void QzCard::Attach(pc::PortBus& bus) { bus.Claim(base_, base_ + 3, this); }

uint8_t QzCard::In(uint16_t port) {
  Touch();
  switch (port - base_) {
    case 0:
      wire_.SetMasterScl(true);
      break;
    case 1:
      wire_.SetMasterScl(false);
      break;
    case 2:
      wire_.SetMasterSda(true);
      return static_cast<uint8_t>(0xFE | (wire_.sda() ? 1 : 0));
    case 3:
      wire_.SetMasterSda(false);
      break;
  }
  return 0xFF;
}

void QzCard::Out(uint16_t, uint8_t) { Touch(); }

// ---- Generic port lines -----------------------------------------------------------

PortLinesAdapter::PortLinesAdapter(I2cWire& wire, const PortLinesSpec& placement)
    : LineAdapter(wire), spec_(placement) {
  ports_ = {spec_.sda_out.port, spec_.scl_out.port, spec_.sda_in.port};
  for (int line = 0; line < kLines; ++line) {
    slot_[line] = line;
    for (int earlier = 0; earlier < line; ++earlier) {
      if (ports_[earlier] == ports_[line]) {
        slot_[line] = slot_[earlier];
        break;
      }
    }
  }
  // Power up with both outputs released.
  for (const auto& [line, wiring] :
       {std::pair{kSdaOut, &spec_.sda_out}, {kSclOut, &spec_.scl_out}}) {
    uint8_t& latch = Latch(line);
    latch = wiring->inverted ? (latch & ~wiring->mask) : (latch | wiring->mask);
  }
}

void PortLinesAdapter::Attach(pc::PortBus& bus) {
  for (uint16_t port : ports_) bus.Claim(port, port, this);
}

int PortLinesAdapter::SlotOf(uint16_t port) const {
  for (int line = 0; line < kLines; ++line) {
    if (ports_[line] == port) return slot_[line];
  }
  return -1;
}

bool PortLinesAdapter::Released(const PortLineSpec& line, uint8_t value) {
  const uint8_t bits = value & line.mask;
  return line.inverted ? bits == 0 : bits == line.mask;
}

uint8_t PortLinesAdapter::In(uint16_t port) {
  const int slot = SlotOf(port);
  uint8_t value = slot < 0 ? 0x00 : latches_[slot];
  const PortLineSpec& in = spec_.sda_in;
  if (port == in.port) {
    const bool set = wire_.sda() != in.inverted;
    value = static_cast<uint8_t>(set ? (value | in.mask) : (value & ~in.mask));
  }
  return Touched(value);
}

void PortLinesAdapter::Out(uint16_t port, uint8_t value) {
  Touch();
  const int slot = SlotOf(port);
  if (slot < 0) return;
  latches_[slot] = value;
  if (port == spec_.sda_out.port) wire_.SetMasterSda(Released(spec_.sda_out, value));
  if (port == spec_.scl_out.port) wire_.SetMasterScl(Released(spec_.scl_out, value));
}

}  // namespace board
