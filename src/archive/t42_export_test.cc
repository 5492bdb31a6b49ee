#include "archive/t42_export.h"

#include <gtest/gtest.h>

#include "archive/page_fixtures.h"
#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"

namespace archive {
namespace {

std::vector<broadcast::Packet> Packets(const std::string& stream) {
  std::vector<broadcast::Packet> packets(stream.size() / 42);
  for (size_t i = 0; i < packets.size(); ++i)
    std::copy_n(stream.data() + i * 42, 42, packets[i].begin());
  return packets;
}

TEST(T42ExportTest, HeadersCarryPageSubcodeAndControlBitsAsStored) {
  struct Case {
    uint16_t page, subcode, control;
    miralux::NationalSet set;
  };
  const Case cases[] = {
      {0x100, 0x0000, broadcast::kErasePage, miralux::NationalSet::kGerman},
      {0x8A5, 0x1FFF, broadcast::kNewsflash | broadcast::kSubtitle | broadcast::kMagazineSerial,
       miralux::NationalSet::kCzechSlovak},
      {0x4FE, 0x0012,
       broadcast::kSuppressHeader | broadcast::kUpdateIndicator | broadcast::kInterruptedSequence |
           broadcast::kInhibitDisplay,
       miralux::NationalSet::kFrench},
  };
  for (const Case& c : cases) {
    FixturePage fixture;
    fixture.page = c.page;
    fixture.subcode = c.subcode;
    fixture.control = c.control;
    fixture.set = c.set;
    fixture.rows = {
        "\x01"
        "Row one",
        "Row two"};
    const miralux::PageImage image = MakePageImage(fixture);
    std::string stream;
    AppendPagePackets(c.page, {image}, stream);
    const auto packets = Packets(stream);
    ASSERT_EQ(packets.size(), 24u);  // header and rows 1..23

    broadcast::PageHeader header;
    ASSERT_TRUE(broadcast::DecodeHeader(packets[0], &header));
    EXPECT_EQ(header.magazine, c.page >> 8);
    EXPECT_EQ(header.page, c.page & 0xFF);
    EXPECT_EQ(header.subcode, c.subcode);
    EXPECT_EQ(header.control, c.control);
    // The header nibbles are exactly what the decoder stored in row 25.
    for (int i = 2; i < 8; ++i) {
      EXPECT_EQ(broadcast::Hamming84Decode(packets[0][2 + i]), image[miralux::kImageRow25 + i])
          << "nibble " << i;
    }
    for (int column = 8; column < 40; ++column) EXPECT_EQ(packets[0][2 + column], image[column]);
    for (int row = 1; row <= 23; ++row) {
      int magazine = 0, number = 0;
      ASSERT_TRUE(broadcast::DecodeAddress(packets[row], &magazine, &number));
      EXPECT_EQ(magazine, c.page >> 8);
      EXPECT_EQ(number, row);
      for (int column = 0; column < 40; ++column)
        EXPECT_EQ(packets[row][2 + column], image[row * 40 + column]);
    }
  }
}

TEST(T42ExportTest, EveryByteGoesOutAsStoredUnlessTheDecoderDroppedParity) {
  FixturePage fixture;
  fixture.rows = {"Damaged"};
  const miralux::PageImage sent = MakePageImage(fixture);
  miralux::PageImage as_received = sent;
  ASSERT_EQ(as_received[40], 0xC4);
  as_received[40] = 0x44;  // 'D' arrived with its parity bit lost
  std::string stream;
  AppendPagePackets(0x100, {as_received}, stream);
  EXPECT_EQ(static_cast<uint8_t>(stream[42 + 2]), 0x44);

  // A page kept in 7-bit mode: parity goes back on every byte.
  miralux::PageImage seven_bit = MakePageImage(fixture);
  for (int i = 0; i < miralux::kImageRow24; ++i) seven_bit[i] &= 0x7F;
  stream.clear();
  AppendPagePackets(0x100, {seven_bit}, stream);
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(broadcast::HasOddParity(static_cast<uint8_t>(stream[42 + 2 + i])));
    EXPECT_EQ(static_cast<uint8_t>(stream[42 + 2 + i]), sent[40 + i]);
  }
}

TEST(T42ExportTest, SubpagesFollowEachOtherAndAFillerEndsTheMagazine) {
  std::vector<miralux::PageImage> subpages;
  for (uint16_t s = 1; s <= 3; ++s) {
    FixturePage fixture;
    fixture.page = 0x215;
    fixture.subcode = s;
    fixture.control = broadcast::kMagazineSerial;
    fixture.rows = {"Subpage " + std::to_string(s)};
    subpages.push_back(MakePageImage(fixture));
  }
  std::string stream;
  AppendPagePackets(0x215, subpages, stream);
  AppendPageEnd(0x215, subpages.back(), stream);
  const auto packets = Packets(stream);
  ASSERT_EQ(packets.size(), 3u * 24 + 1);
  for (int s = 0; s < 3; ++s) {
    broadcast::PageHeader header;
    ASSERT_TRUE(broadcast::DecodeHeader(packets[s * 24], &header));
    EXPECT_EQ(header.subcode, s + 1);
  }
  broadcast::PageHeader filler;
  ASSERT_TRUE(broadcast::DecodeHeader(packets.back(), &filler));
  EXPECT_EQ(filler.magazine, 2);
  EXPECT_EQ(filler.page, 0xFF);
  EXPECT_EQ(filler.subcode, 0);
  EXPECT_EQ(filler.control, broadcast::kMagazineSerial);
  EXPECT_EQ(filler.national_option, broadcast::kNationalOptionGerman);
}

}  // namespace
}  // namespace archive
