#include "archive/t42_export.h"

#include <algorithm>
#include <bit>

#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"

namespace archive {
namespace {

constexpr int kRowBytes = 40;
constexpr int kHeaderTextColumn = 8;  // columns 0..7 of the header are not sent

// A page the decoder stored in 7-bit mode has no byte with bit 7 set, but
// characters of even parity among its bytes; one stored as received always
// has bit 7 set somewhere, for every character of even 7-bit parity.
bool StoredWithoutParity(const miralux::PageImage& image) {
  bool even = false;
  for (int i = 0; i < miralux::kImageRow24; ++i) {
    if (image[i] & 0x80) return false;
    even = even || (std::popcount(image[i]) & 1) == 0;
  }
  return even;
}

uint8_t SentByte(uint8_t stored, bool without_parity) {
  return without_parity ? broadcast::AddOddParity(stored) : stored;
}

void AppendHeader(uint16_t page, const miralux::PageImage& image, const uint8_t control[8],
                  std::string& stream) {
  broadcast::Packet packet{};
  broadcast::SetAddress(packet, page >> 8, 0);
  packet[2] = broadcast::Hamming84Encode(page & 0x0F);
  packet[3] = broadcast::Hamming84Encode((page >> 4) & 0x0F);
  // The decoder keeps the subcode and control nibbles of the header as they
  // came, in row 25.
  for (int i = 2; i < 8; ++i) packet[2 + i] = broadcast::Hamming84Encode(control[i] & 0x0F);
  const bool without_parity = StoredWithoutParity(image);
  for (int column = kHeaderTextColumn; column < kRowBytes; ++column)
    packet[2 + column] = SentByte(image[column], without_parity);
  stream.append(packet.begin(), packet.end());
}

}  // namespace

void AppendPagePackets(uint16_t page, const std::vector<miralux::PageImage>& subpages,
                       std::string& stream) {
  for (const miralux::PageImage& image : subpages) {
    AppendHeader(page, image, &image[miralux::kImageRow25], stream);
    const bool without_parity = StoredWithoutParity(image);
    for (int row = 1; row <= 23; ++row) {
      broadcast::Packet packet{};
      broadcast::SetAddress(packet, page >> 8, row);
      for (int column = 0; column < kRowBytes; ++column)
        packet[2 + column] = SentByte(image[row * kRowBytes + column], without_parity);
      stream.append(packet.begin(), packet.end());
    }
  }
}

void AppendPageEnd(uint16_t page, const miralux::PageImage& last, std::string& stream) {
  // Subcode 0000; only the magazine's mode and national option carry over.
  uint8_t control[8] = {};
  control[7] = last[miralux::kImageRow25 + 7] & 0x0F;
  AppendHeader(static_cast<uint16_t>((page & 0xF00) | 0xFF), last, control, stream);
}

}  // namespace archive
