// Building and reading the fields of teletext packets: the packet address
// (magazine and row), page headers with subcode and control bits, and display
// rows with odd parity.
#pragma once

#include <cstdint>
#include <string_view>

#include "broadcast/packet.h"

namespace broadcast {

// Control bits of a page header, as their bit numbers in `HeaderControl`.
enum HeaderControlBit : uint16_t {
  kErasePage = 1 << 4,            // C4
  kNewsflash = 1 << 5,            // C5
  kSubtitle = 1 << 6,             // C6
  kSuppressHeader = 1 << 7,       // C7
  kUpdateIndicator = 1 << 8,      // C8
  kInterruptedSequence = 1 << 9,  // C9
  kInhibitDisplay = 1 << 10,      // C10
  kMagazineSerial = 1 << 11,      // C11
};

// National option sub-set selected by C12..C14 (C12 is bit 0).
constexpr uint8_t kNationalOptionGerman = 0b100;

struct PageHeader {
  int magazine = 1;             // 1..8
  int page = 0x00;              // tens * 16 + units, 0x00..0xFF
  uint16_t subcode = 0;         // 13 bits: S4(2) S3(4) S2(3) S1(4), S1 lowest
  uint16_t control = 0;         // HeaderControlBit flags
  uint8_t national_option = 0;  // C12..C14
};

// Writes the two address bytes of magazine 1..8 (8 is sent as 0), row 0..31.
void SetAddress(Packet& packet, int magazine, int row);
// Reads the address; false when either byte cannot be corrected.
bool DecodeAddress(const Packet& packet, int* magazine, int* row);

// A complete header packet: address, page, subcode, control bits and the 32
// header characters (padded with spaces, odd parity added).
void BuildHeader(Packet& packet, const PageHeader& header, std::string_view text);
// Reads bytes 2..9 of a header; false on any uncorrectable byte.
bool DecodeHeader(const Packet& packet, PageHeader* header);

// A display row packet with `text` (40 bytes at most, padded with spaces).
void BuildRow(Packet& packet, int magazine, int row, std::string_view text);

// Subcode of the n-th subpage of a carousel as broadcasters number them:
// 0001..0009, 0010... written as decimal digits into S1 and S2 (n 0..79).
uint16_t CarouselSubcode(int n);

}  // namespace broadcast
