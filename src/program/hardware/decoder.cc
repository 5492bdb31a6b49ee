/*
 * Drives the decoder chip over I2C. Register writes send what RegisterShadow holds, so a caller
 * changes the shadow first and then sends it. Page memory is reached by setting a pointer through
 * register 8, and the data transfer has to follow directly because it works from that pointer. A
 * page is requested, polled for arrival and then copied into work image 0. DecoderInit selects the
 * interface and port that the other functions use.
 */
#include "program/hardware/decoder.h"

#include <algorithm>

#include "program/hardware/i2c_bus.h"
#include "program/hardware/line_driver.h"

namespace miralux {
namespace {

constexpr uint8_t kPointerRegister = 8;
constexpr uint8_t kDataRegister = 11;
constexpr int kControlRow = 25;
constexpr uint8_t kFoundMark = 0x10;      // row 25 column 8
constexpr uint8_t kSearchingMark = 0x20;  // row 25 column 9

// Writes the memory pointer followed by `extra` bytes already placed in the
// transfer buffer from index 4 on.
bool WritePointer(Program& p, uint8_t memory, uint8_t row, uint8_t column, uint16_t extra = 0) {
  auto& buffer = p.hardware.TransferBuffer;
  // Register 8 also clears a memory when bit 3 is set, as in DecoderInitMemories, so `memory` has
  // to stay in 0..7. This write leaves RegisterShadow[8] as it was.
  buffer[0] = kPointerRegister;
  buffer[1] = memory;
  buffer[2] = row;
  buffer[3] = column;
  return I2cWrite(p, kDecoderWrite, static_cast<uint16_t>(4 + extra), buffer.data());
}

bool ReadBytes(Program& p, uint16_t count, uint8_t* out) {
  return I2cRead(p, kDecoderRead, count, out);
}

// Bit 4 marks a digit that has to match: 'F' gives 0x1F and '3' gives 0x13, while the wildcard
// gives 0.
uint8_t RequestDigit(char c) {
  if (c == '*') return 0;
  return static_cast<uint8_t>((HexDigitValue(c) & 0x0F) | 0x10);
}

}  // namespace

bool DecoderWriteRegister(Program& p, uint8_t reg) {
  if (reg >= kDecoderRegisters) return false;  // no such register, no shadow entry
  const uint8_t value = p.hardware.RegisterShadow[reg];
  // The serial moves on before the transfer, so a clear counts even when the write then fails.
  if (reg == 8 && (value & 0x08)) ++p.hardware.RequestSerial[value & 7];  // a memory cleared
  const uint8_t data[2] = {reg, value};
  return I2cWrite(p, kDecoderWrite, 2, data);
}

bool DecoderReadStatus(Program& p, uint8_t& status) {
  auto& shadow = p.hardware.RegisterShadow;
  shadow[0] |= 0x01;
  if (!DecoderWriteRegister(p, 0)) {
    shadow[0] &= ~0x01;
    return false;
  }
  shadow[1] |= 0x04;
  if (!DecoderWriteRegister(p, 1)) return false;
  // A one-byte write just selects the register that the following read starts from.
  const uint8_t pointer = kDataRegister;
  if (!I2cWrite(p, kDecoderWrite, 1, &pointer)) return false;
  uint8_t value = 0;
  if (!ReadBytes(p, 1, &value)) return false;
  status = value;
  shadow[0] &= ~0x01;
  if (!DecoderWriteRegister(p, 0)) {
    // The chip did not take the change, so the shadow returns to what was last sent. `status` is
    // already filled in although the result is false.
    shadow[0] |= 0x01;
    return false;
  }
  return true;
}

bool DecoderPageArrived(Program& p, uint8_t page_memory) {
  if (!WritePointer(p, page_memory, kControlRow, 8)) return false;
  uint8_t marks[2];
  if (!ReadBytes(p, 2, marks)) return false;
  // A newly stored page shows both marks clear. Setting them below makes later polls return false
  // until the chip stores the row again: 0x01, 0x00 is reported once and written back as 0x11,
  // 0x20.
  if ((marks[0] & kFoundMark) || (marks[1] & kSearchingMark)) return false;
  auto& buffer = p.hardware.TransferBuffer;
  buffer[4] = marks[0] | kFoundMark;
  buffer[5] = kSearchingMark;
  WritePointer(p, page_memory, kControlRow, 8, 2);  // a failure shows up again next time
  return true;
}

namespace {

// Writes the request bytes of `page` and `subcode` into the page memory's
// request; false when the transfer failed.
bool WriteRequest(Program& p, uint8_t page_memory, const PageNumber& page,
                  const std::string& subcode) {
  if (page.size() != 3 || subcode.size() != 4) return false;
  if (page_memory < kDecoderPageMemories) ++p.hardware.RequestSerial[page_memory];
  std::string digits = subcode;
  // Bit 7 is a flag and has to go before RequestDigit sees the character: 0xB2 becomes '2' again.
  const bool marked = (static_cast<uint8_t>(digits[3]) & 0x80) != 0;
  digits[3] = static_cast<char>(static_cast<uint8_t>(digits[3]) & 0x7F);

  uint8_t data[9];
  data[0] = 2;
  data[1] = static_cast<uint8_t>(page_memory * 16);
  for (int i = 0; i < 3; ++i) data[2 + i] = RequestDigit(page[i]);
  for (int i = 0; i < 4; ++i) data[5 + i] = RequestDigit(digits[i]);
  // The mask drops bit 3 of the magazine digit, so magazine 8 becomes 0, its number in teletext
  // packets. Bit 3 then carries the capture flag inverted: '1' gives 0x19 unmarked and 0x11
  // marked, '8' gives 0x18 and 0x10.
  data[2] = static_cast<uint8_t>((data[2] & 0x77) | (marked ? 0 : 0x08));
  return I2cWrite(p, kDecoderWrite, 9, data);
}

}  // namespace

void DecoderRequestPage(Program& p, uint8_t page_memory, const PageNumber& page,
                        const std::string& subcode) {
  if (!WriteRequest(p, page_memory, page, subcode)) return;

  std::string marker = "M";
  marker += static_cast<char>('0' + page_memory % 10);
  marker += ' ';
  marker += page;
  DecoderWriteText(p, page_memory, 0, 1, marker);
}

void DecoderRequestPageUnmarked(Program& p, uint8_t page_memory, const PageNumber& page,
                                const std::string& subcode) {
  WriteRequest(p, page_memory, page, subcode);
}

void DecoderReadPage(Program& p, uint8_t page_memory) {
  if (page_memory >= kDecoderPageMemories) return;
  uint8_t& status = p.hardware.PageMemoryReadStatus[page_memory];
  status = 0;
  PageStore& images = p.acquisition.WorkImages;
  if (images.empty()) {
    status = 2;  // nowhere to copy to
    return;
  }
  uint8_t* image = images[0].data();
  // Rows 0 to 23 come in one run of 24 * 40 = 960 bytes; rows 24 and 25 go to their own offsets.
  const struct {
    uint8_t row;
    uint16_t count;
    int offset;
  } parts[] = {{0, 960, 0}, {24, 40, kImageRow24}, {25, 10, kImageRow25}};
  for (const auto& part : parts) {
    if (!WritePointer(p, page_memory, part.row, 0) ||
        !ReadBytes(p, part.count, image + part.offset)) {
      // Parts read before the failure stay in image 0, so a caller has to check the status before
      // using it.
      status = 2;
      return;
    }
  }
}

bool DecoderReadMemory(Program& p, uint8_t page_memory, uint8_t row, uint8_t column, uint16_t count,
                       uint8_t* out) {
  return WritePointer(p, page_memory, row, column) && ReadBytes(p, count, out);
}

bool DecoderWriteText(Program& p, uint8_t page_memory, uint8_t row, uint8_t column,
                      std::string_view text) {
  // Longer text is cut without an error; with the four pointer bytes at most 259 bytes go out.
  const size_t length = std::min<size_t>(text.size(), 255);
  std::copy_n(text.begin(), length, p.hardware.TransferBuffer.begin() + 4);
  return WritePointer(p, page_memory, row, column, static_cast<uint16_t>(length));
}

std::string DecoderReadClock(Program& p) {
  uint8_t bytes[8];
  if (!WritePointer(p, p.hardware.RegisterShadow[4], 0, 32) || !ReadBytes(p, 8, bytes)) {
    return "";
  }
  std::string clock(8, ' ');
  for (int i = 0; i < 8; ++i) {
    const char c = static_cast<char>(bytes[i] & 0x7F);
    // The separators are not checked, so "12-34-56" gives "12:34:56". A non-digit elsewhere
    // rejects the whole clock.
    if (i == 2 || i == 5) {
      clock[i] = ':';
    } else if (c < '0' || c > '9') {
      return "";
    } else {
      clock[i] = c;
    }
  }
  return clock;
}

void DecoderToggleReveal(Program& p) {
  uint8_t& r7 = p.hardware.RegisterShadow[7];
  r7 ^= 0x20;
  if (DecoderWriteRegister(p, 7)) {
    p.display.ConcealActive = !p.display.ConcealActive;
  } else {
    r7 ^= 0x20;
  }
}

void DecoderInitMemories(Program& p, const std::function<void(uint8_t)>& cleared) {
  for (uint8_t n = 0; n < kDecoderPageMemories; ++n) {
    p.hardware.RegisterShadow[8] = n | 0x08;
    if (!DecoderWriteRegister(p, 8)) p.driver.PageStatus = 2;
    p.machine.Delay(80);
    if (cleared) cleared(n);
  }
}

bool DecoderInit(Program& p, const std::function<void(uint8_t)>& cleared) {
  bool result = true;
  BindInterface(p);
  const Settings& s = p.settings;
  if (s.InterfaceLpt) {
    // Starting at 0 makes the search fail when no port gives a successful read. An empty port can
    // seem to acknowledge and then read 0xFF, so a successful read alone does not prove a decoder.
    uint8_t status = 0;
    for (uint16_t base : PrinterPortTable) {
      p.settings.BasePort = base;
      I2cStop(p);
      // A read that fails early leaves `status` as it was.
      if (DecoderReadStatus(p, status) && status != 0x00 && status != 0xFF) break;
    }
    if (status == 0x00 || status == 0xFF) result = false;
  } else if (s.InterfaceElv) {
    p.hardware.ElvOutputByte = 0x0F;
  }
  I2cStop(p);

  auto& shadow = p.hardware.RegisterShadow;
  // Register, value, and what the shadow holds when the write fails.
  const struct {
    uint8_t reg, value, on_failure;
  } writes[] = {
      {0, 0x00, 0x00}, {1, static_cast<uint8_t>(s.Register1Bit6Off ? 0x04 : 0x44), 0x04},
      {4, 0x00, 0x00}, {5, 0x0A, 0x00},
      {6, 0x0A, 0x00}, {7, 0x00, 0x00},
  };
  for (const auto& w : writes) {
    // Register 7 is about to be written with bit 0x20 clear, the state DecoderToggleReveal pairs
    // with ConcealActive being true.
    if (w.reg == 7) p.display.ConcealActive = true;
    shadow[w.reg] = w.value;
    if (!DecoderWriteRegister(p, w.reg)) {
      shadow[w.reg] = w.on_failure;
      result = false;
    }
  }
  // The memories are cleared even after a failure above. A failed clear sets PageStatus to 2 but
  // does not change the result.
  DecoderInitMemories(p, cleared);
  p.hardware.DecoderMissing = !result;
  return result;
}

}  // namespace miralux
