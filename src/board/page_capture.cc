#include "board/page_capture.h"

#include "board/hamming84.h"

namespace board {
namespace {

constexpr uint8_t kDoCare = 0x10;
constexpr uint8_t kUpdate = 0x08;  // magazine byte: capture every transmission
constexpr int kHeaderTextStart = 10;
constexpr int kClockColumn = 32;

}  // namespace

void PageCapture::WriteRequest(int memory, int column, uint8_t value) {
  if (column >= kRequestBytes) return;
  Request& request = requests_[memory];
  request.bytes[column] = value;
  request.written = true;
  request.fresh = true;
  request.held = false;
  // Whatever was being captured belongs to the old request and must not be
  // announced as an arrival under the new one.
  captures_[memory].active = false;
  memories_[memory][kControlRow][9] |= kSearchingMark;
}

bool PageCapture::Receive(const broadcast::Packet& packet) {
  const Nibble a = DecodeHamming84(packet[0]);
  const Nibble b = DecodeHamming84(packet[1]);
  if (a.error || b.error) return false;
  if (registers_[1] & kR1AcquisitionOff) return true;
  const int magazine = a.value & 7;
  const int row = (a.value >> 3) | (b.value << 1);
  if (row == 0) {
    Header header{};
    header.magazine = magazine;
    for (int i = 0; i < 8; ++i) {
      const Nibble n = DecodeHamming84(packet[2 + i]);
      header.nibbles[i] = n.value;
      header.errors[i] = n.error;
    }
    OnHeader(header, packet);
  } else if (row <= 23 || (row == 24 && (registers_[1] & kR1ExtensionRows))) {
    OnRow(magazine, row, packet);
  }
  return true;
}

void PageCapture::OnHeader(const Header& header, const broadcast::Packet& packet) {
  for (int m = 0; m < kPageMemories; ++m) {
    if (captures_[m].active && (header.serial() || captures_[m].magazine == header.magazine)) {
      EndCapture(m);
    }
  }
  UpdateClock(header, packet);
  if (header.time_filler()) return;
  for (int m = 0; m < kPageMemories; ++m) {
    Request& request = requests_[m];
    if (!request.written || request.held || !Matches(request, header)) continue;
    // A request open to several magazines can match while a page of another
    // magazine is still coming in: that page is over for this memory, and
    // its control row tells the header scan it was seen.
    if (captures_[m].active) EndCapture(m);
    PageMemory& memory = memories_[m];
    if (request.fresh || header.erase() || !SamePage(captures_[m], header)) {
      for (int r = 1; r <= 23; ++r) memory[r].fill(0x20);
    }
    request.fresh = false;
    if ((request.bytes[0] & kUpdate) == 0) request.held = true;
    Store(m, 0, 8, packet, kHeaderTextStart, 32);
    captures_[m] = Capture{true, header.magazine, header, true};
  }
}

void PageCapture::OnRow(int magazine, int row, const broadcast::Packet& packet) {
  for (int m = 0; m < kPageMemories; ++m) {
    if (captures_[m].active && captures_[m].magazine == magazine) {
      Store(m, row, 0, packet, 2, kMemoryColumns);
    }
  }
}

bool PageCapture::SamePage(const Capture& last, const Header& header) {
  if (!last.ever || last.magazine != header.magazine) return false;
  // Page digits and subcode; C4, C5 and C6 share their bytes and do not count.
  static constexpr uint8_t kMasks[6] = {0x0F, 0x0F, 0x0F, 0x07, 0x0F, 0x03};
  for (int i = 0; i < 6; ++i) {
    if (last.header.errors[i] || header.errors[i]) return false;
    if ((last.header.nibbles[i] & kMasks[i]) != (header.nibbles[i] & kMasks[i])) return false;
  }
  return true;
}

bool PageCapture::Matches(const Request& request, const Header& header) const {
  const auto& q = request.bytes;
  if ((q[0] & kDoCare) && (q[0] & 7) != header.magazine) return false;
  // Request column, header nibble index and the width of the header field.
  struct Digit {
    int column, nibble;
    uint8_t mask;
  };
  static constexpr Digit kDigits[] = {
      {1, 1, 0x0F},  // tens
      {2, 0, 0x0F},  // units
      {3, 5, 0x03},  // S4
      {4, 4, 0x0F},  // S3
      {5, 3, 0x07},  // S2
      {6, 2, 0x0F},  // S1
  };
  for (const Digit& d : kDigits) {
    if ((q[d.column] & kDoCare) == 0) continue;
    if (header.errors[d.nibble]) return false;
    if ((q[d.column] & d.mask) != (header.nibbles[d.nibble] & d.mask)) return false;
  }
  return true;
}

void PageCapture::EndCapture(int memory) {
  Capture& capture = captures_[memory];
  MemoryRow& control = memories_[memory][kControlRow];
  for (int i = 0; i < 8; ++i) {
    control[i] =
        static_cast<uint8_t>(capture.header.nibbles[i] | (capture.header.errors[i] ? 0x10 : 0));
  }
  control[8] = static_cast<uint8_t>(capture.magazine);
  control[9] = 0;
  capture.active = false;
}

void PageCapture::UpdateClock(const Header& header, const broadcast::Packet& packet) {
  if (registers_[0] & kR0NoClock) return;
  const int display = registers_[4] & 7;
  const Request& request = requests_[display];
  // In parallel mode headers of other magazines carry other clocks' pages;
  // only the magazine the display memory asks for counts.
  const bool valid =
      header.serial() || !request.written || (request.bytes[0] & 7) == header.magazine;
  if (valid) Store(display, 0, kClockColumn, packet, kHeaderTextStart + kClockColumn - 8, 8);
}

void PageCapture::Store(int memory, int row, int column, const broadcast::Packet& packet, int from,
                        int count) {
  MemoryRow& target = memories_[memory][row];
  const bool eight_bit = (registers_[1] & kR1EightBit) != 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t byte = packet[from + i];
    if (eight_bit) {
      target[column + i] = byte;
    } else if (HasOddParity(byte)) {
      target[column + i] = byte & 0x7F;
    }
  }
}

}  // namespace board
