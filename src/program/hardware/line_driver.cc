/*
 * Turns the four line changes and the data line read into port accesses for each kind of
 * interface. BindInterface copies one variant's function table into the program's hardware state,
 * and the public functions call through it. Ports, masks and the base address are read from the
 * settings at every call, so only a change of variant needs a new binding. The bound variants wait
 * after each SCL change, not after SDA changes.
 */
#include "program/hardware/line_driver.h"

namespace miralux {
namespace {

uint8_t In(Program& p, uint16_t port) { return p.machine.In(port); }
// Some adapters need the port read twice; the second value is the one used.
uint8_t InTwice(Program& p, uint16_t port) {
  p.machine.In(port);
  return p.machine.In(port);
}
void Out(Program& p, uint16_t port, uint8_t value) { p.machine.Out(port, value); }
uint16_t Base(const Program& p) { return p.settings.BasePort; }

// ---- Before any interface is bound: the bus is not there ------------------------

void NoLine(Program&) {}
// Reads as a released line, so a write without an interface sees no acknowledge and fails.
uint8_t NoLineRead(Program&) { return 1; }

// ---- LPT: data bit 7 pulls SDA low, data bit 0 is SCL, status bit 7 = SDA low ----

void LptSdaLow(Program& p) { Out(p, Base(p), InTwice(p, Base(p)) | 0x80); }
void LptSdaHigh(Program& p) { Out(p, Base(p), In(p, Base(p)) & 0x7F); }
void LptSclLow(Program& p) {
  Out(p, Base(p), InTwice(p, Base(p)) & 0xFE);
  BitDelay(p);
}
void LptSclHigh(Program& p) {
  Out(p, Base(p), InTwice(p, Base(p)) | 0x01);
  BitDelay(p);
}
// The status bit is inverted: a clear bit 7 means SDA is high.
uint8_t LptSdaRead(Program& p) { return (InTwice(p, Base(p) + 1) & 0x80) == 0 ? 1 : 0; }

// ---- ELV: write-only register, bit 0 SDA, bit 1 SCL --------------------------------

void ElvWrite(Program& p, uint8_t clear, uint8_t set) {
  // The register cannot be read back, since reading the port gives the data line, so changes are
  // made on this copy. From 0x0F, SCL low clears bit 1 and writes 0x0D.
  uint8_t& copy = p.hardware.ElvOutputByte;
  copy = static_cast<uint8_t>((copy & ~clear) | set);
  Out(p, Base(p), copy);
}
void ElvSdaLow(Program& p) { ElvWrite(p, 0x01, 0); }
void ElvSdaHigh(Program& p) { ElvWrite(p, 0, 0x01); }
void ElvSclLow(Program& p) {
  ElvWrite(p, 0x02, 0);
  BitDelay(p);
}
void ElvSclHigh(Program& p) {
  ElvWrite(p, 0, 0x02);
  BitDelay(p);
}
uint8_t ElvSdaRead(Program& p) { return InTwice(p, Base(p)) & 0x01; }

// ---- QZ: reads of B..B+3 are the line commands -------------------------------------

void QzSdaLow(Program& p) { InTwice(p, Base(p) + 3); }
void QzSdaHigh(Program& p) { InTwice(p, Base(p) + 2); }
void QzSclLow(Program& p) {
  InTwice(p, Base(p) + 1);
  BitDelay(p);
}
void QzSclHigh(Program& p) {
  InTwice(p, Base(p));
  BitDelay(p);
}
// The same port read also releases SDA, so it may only be sampled while the PC is not pulling the
// line low.
uint8_t QzSdaRead(Program& p) { return InTwice(p, Base(p) + 2) & 0x01; }

// ---- PORT: each line a bit mask of any port, maybe inverted --------------------------

void Drive(Program& p, const PortLine& line, bool high) {
  const uint8_t value = In(p, line.port);
  // An inverted line is driven high by clearing its bits. The other bits keep the value read, so
  // both lines may share one port.
  const bool set = high != line.inverted;
  Out(p, line.port, set ? (value | line.mask) : (value & ~line.mask));
}
void PortSdaLow(Program& p) { Drive(p, p.settings.SdaOutLine, false); }
void PortSdaHigh(Program& p) { Drive(p, p.settings.SdaOutLine, true); }
void PortSclLow(Program& p) {
  Drive(p, p.settings.SclOutLine, false);
  BitDelay(p);
}
void PortSclHigh(Program& p) {
  Drive(p, p.settings.SclOutLine, true);
  BitDelay(p);
}
uint8_t PortSdaRead(Program& p) {
  const PortLine& line = p.settings.SdaInLine;
  const uint8_t v = InTwice(p, line.port) & line.mask;
  // With several bits in the mask, a plain line is high if any is set, an inverted one unless all
  // are set.
  return line.inverted ? (v != line.mask) : (v != 0);
}

constexpr LineDriver kNoInterface{NoLine, NoLine, NoLine, NoLine, NoLineRead};
constexpr LineDriver kLpt{LptSdaLow, LptSdaHigh, LptSclLow, LptSclHigh, LptSdaRead};
constexpr LineDriver kElv{ElvSdaLow, ElvSdaHigh, ElvSclLow, ElvSclHigh, ElvSdaRead};
constexpr LineDriver kQz{QzSdaLow, QzSdaHigh, QzSclLow, QzSclHigh, QzSdaRead};
constexpr LineDriver kPort{PortSdaLow, PortSdaHigh, PortSclLow, PortSclHigh, PortSdaRead};

// A default LineDriver holds null pointers; checking one is enough because BindInterface assigns
// all five together.
const LineDriver& Bound(Program& p) {
  return p.hardware.Lines.SdaLow != nullptr ? p.hardware.Lines : kNoInterface;
}

}  // namespace

void BindInterface(Program& p) {
  const Settings& s = p.settings;
  // The first variant enabled wins. With none enabled, the earlier binding stays.
  if (s.InterfaceLpt) {
    p.hardware.Lines = kLpt;
  } else if (s.InterfaceElv) {
    p.hardware.Lines = kElv;
  } else if (s.InterfaceQz) {
    p.hardware.Lines = kQz;
  } else if (s.InterfacePort) {
    p.hardware.Lines = kPort;
  }
}

void SdaLow(Program& p) { Bound(p).SdaLow(p); }
void SdaHigh(Program& p) { Bound(p).SdaHigh(p); }
void SclLow(Program& p) { Bound(p).SclLow(p); }
void SclHigh(Program& p) { Bound(p).SclHigh(p); }
uint8_t SdaRead(Program& p) { return Bound(p).SdaRead(p); }

uint32_t BitDelay(Program& p) {
  // Zero means 65536 passes, not no delay.
  const uint32_t passes = p.settings.BitDelayCount == 0 ? 65536u : p.settings.BitDelayCount;
  return p.machine.BusyLoop(passes);
}

}  // namespace miralux
