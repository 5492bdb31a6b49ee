/*
 * Packs and unpacks the fields of a packet between plain numbers and protected bytes: address,
 * page, subcode and control bits go four at a time into Hamming 8/4 bytes, text goes out with odd
 * parity. Each builder calls SetAddress first and fills the other 40 bytes itself, so the whole
 * packet is overwritten. DecodeHeader relies on DecodeAddress to read the row and turns away all
 * but row 0.
 */
#include "broadcast/packet_format.h"

#include <algorithm>

#include "broadcast/hamming.h"
#include "broadcast/parity.h"

namespace broadcast {

void SetAddress(Packet& packet, int magazine, int row) {
  const int m = magazine & 7;
  // The row's lowest bit shares the first byte with the magazine and its other four bits fill the
  // second: magazine 8, row 25 gives the nibbles 8 and 12.
  packet[0] = Hamming84Encode(static_cast<uint8_t>(m | ((row & 1) << 3)));
  packet[1] = Hamming84Encode(static_cast<uint8_t>((row >> 1) & 0x0F));
}

bool DecodeAddress(const Packet& packet, int* magazine, int* row) {
  const int a = Hamming84Decode(packet[0]);
  const int b = Hamming84Decode(packet[1]);
  if (a < 0 || b < 0) return false;
  const int m = a & 7;
  *magazine = m == 0 ? 8 : m;
  *row = (a >> 3) | (b << 1);
  return true;
}

void BuildHeader(Packet& packet, const PageHeader& header, std::string_view text) {
  SetAddress(packet, header.magazine, 0);
  const uint16_t s = header.subcode;
  const uint16_t c = header.control;
  // The subcode is cut at bits 4, 7 and 11, and control bits fill the gaps: 0x1FA0 gives S1 0, S2
  // 2, S3 15 and S4 3.
  const uint8_t nibbles[8] = {
      static_cast<uint8_t>(header.page & 0x0F),
      static_cast<uint8_t>((header.page >> 4) & 0x0F),
      static_cast<uint8_t>(s & 0x0F),
      static_cast<uint8_t>(((s >> 4) & 0x07) | ((c & kErasePage) ? 8 : 0)),
      static_cast<uint8_t>((s >> 7) & 0x0F),
      static_cast<uint8_t>(((s >> 11) & 0x03) | ((c & kNewsflash) ? 4 : 0) |
                           ((c & kSubtitle) ? 8 : 0)),
      static_cast<uint8_t>((c >> 7) & 0x0F),
      static_cast<uint8_t>(((c >> 11) & 0x01) | ((header.national_option & 0x07) << 1)),
  };
  for (int i = 0; i < 8; ++i) packet[2 + i] = Hamming84Encode(nibbles[i]);
  for (size_t i = 0; i < 32; ++i) {
    packet[10 + i] = AddOddParity(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  }
}

bool DecodeHeader(const Packet& packet, PageHeader* header) {
  int magazine = 0, row = 0;
  if (!DecodeAddress(packet, &magazine, &row) || row != 0) return false;
  int n[8];
  for (int i = 0; i < 8; ++i) {
    n[i] = Hamming84Decode(packet[2 + i]);
    if (n[i] < 0) return false;
  }
  // Written only after all eight nibbles have decoded, so a false return leaves the header as it
  // was.
  header->magazine = magazine;
  header->page = n[0] | (n[1] << 4);
  header->subcode =
      static_cast<uint16_t>(n[2] | ((n[3] & 7) << 4) | (n[4] << 7) | ((n[5] & 3) << 11));
  uint16_t c = 0;
  if (n[3] & 8) c |= kErasePage;
  if (n[5] & 4) c |= kNewsflash;
  if (n[5] & 8) c |= kSubtitle;
  c |= static_cast<uint16_t>(n[6] << 7);
  if (n[7] & 1) c |= kMagazineSerial;
  header->control = c;
  header->national_option = static_cast<uint8_t>(n[7] >> 1);
  return true;
}

void BuildRow(Packet& packet, int magazine, int row, std::string_view text) {
  SetAddress(packet, magazine, row);
  for (size_t i = 0; i < 40; ++i) {
    packet[2 + i] = AddOddParity(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  }
}

uint16_t CarouselSubcode(int n) {
  // S2 has three bits, so two decimal digits reach 79.
  n = std::clamp(n, 0, 79);
  // 42 becomes 2 | (4 << 4), which is 0x42.
  return static_cast<uint16_t>((n % 10) | ((n / 10) << 4));
}

}  // namespace broadcast
