#include "archive/t42_export.h"

#include <algorithm>
#include <bit>

#include "broadcast/demo_plan.h"
#include "broadcast/demo_top.h"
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

std::map<uint16_t, std::vector<miralux::PageImage>> WithTopTables(
    const std::map<uint16_t, std::vector<miralux::PageImage>>& pages) {
  constexpr uint16_t kMptPage = 0x1F1;
  if (pages.empty() || pages.count(broadcast::kBttPage)) return pages;
  broadcast::DemoPlan plan;
  for (const auto& [page, subpages] : pages) {
    broadcast::DemoPage entry;
    entry.number = page;
    entry.top_kind = subpages.size() > 1 ? broadcast::kTopNormalMulti : broadcast::kTopNormal;
    entry.subpages.resize(subpages.size());
    plan.pages.push_back(std::move(entry));
  }
  broadcast::AddTopTables(plan, kMptPage, {});

  std::map<uint16_t, std::vector<miralux::PageImage>> with_top = pages;
  const miralux::PageImage& first = pages.begin()->second.front();
  for (const broadcast::DemoPage& table : plan.pages) {
    if (!table.top_table) continue;
    miralux::PageImage image;
    image.fill(' ');
    std::copy_n(first.begin() + kHeaderTextColumn, kRowBytes - kHeaderTextColumn,
                image.begin() + kHeaderTextColumn);
    for (int row = 1; row <= 23; ++row) {
      const std::string& bytes = table.subpages[0].rows[row];
      if (!bytes.empty()) std::copy_n(bytes.begin(), kRowBytes, image.begin() + row * kRowBytes);
    }
    uint8_t* control = &image[miralux::kImageRow25];
    std::fill_n(control, 10, 0);
    control[0] = table.number & 0x0F;
    control[1] = (table.number >> 4) & 0x0F;
    control[3] = 0x08;  // erase page
    control[7] = first[miralux::kImageRow25 + 7] & 0x0F;
    control[8] = (table.number >> 8) & 0x07;
    with_top[static_cast<uint16_t>(table.number)] = {image};
  }
  return with_top;
}

std::string StationStream(const std::map<uint16_t, std::vector<miralux::PageImage>>& pages) {
  // Pages of one magazine never follow each other closely: a decoder has
  // the time a page of every other magazine takes to get ready for the next.
  std::map<int, std::vector<uint16_t>> by_magazine;
  for (const auto& [page, subpages] : pages) by_magazine[page >> 8].push_back(page);
  std::string stream;
  for (size_t round = 0;; ++round) {
    bool sent = false;
    for (const auto& [magazine, numbers] : by_magazine) {
      if (round >= numbers.size()) continue;
      AppendPagePackets(numbers[round], pages.at(numbers[round]), stream);
      sent = true;
    }
    if (!sent) break;
  }
  for (const auto& [magazine, numbers] : by_magazine)
    AppendPageEnd(numbers.back(), pages.at(numbers.back()).back(), stream);
  return stream;
}

}  // namespace archive
