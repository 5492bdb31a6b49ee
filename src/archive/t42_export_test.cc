#include "archive/t42_export.h"

#include <gtest/gtest.h>

#include "archive/page_fixtures.h"
#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/parity.h"
#include "program/display/national_sets.h"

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

TEST(T42ExportTest, AStationStreamTakesTheMagazinesInTurn) {
  std::map<uint16_t, std::vector<miralux::PageImage>> pages;
  for (uint16_t page : {0x100, 0x101, 0x102, 0x200, 0x8FE}) {
    FixturePage fixture;
    fixture.page = page;
    const int subpages = page == 0x101 ? 2 : 1;
    for (int s = 1; s <= subpages; ++s) {
      fixture.subcode = static_cast<uint16_t>(subpages > 1 ? s : 0);
      pages[page].push_back(MakePageImage(fixture));
    }
  }
  std::vector<std::string> headers;
  for (const broadcast::Packet& packet : Packets(StationStream(pages))) {
    broadcast::PageHeader header;
    if (!broadcast::DecodeHeader(packet, &header)) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d%02X/%d", header.magazine, header.page, header.subcode);
    headers.push_back(text);
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"100/0", "200/0", "8FE/0", "101/1", "101/2", "102/0",
                                               "1FF/0", "2FF/0", "8FF/0"}));
}

TEST(T42ExportTest, AServiceWithoutTopGetsABasicTopTableAndMultiPageTable) {
  std::map<uint16_t, std::vector<miralux::PageImage>> pages;
  for (const auto& [page, subpages] :
       std::vector<std::pair<uint16_t, int>>{{0x100, 1}, {0x301, 3}, {0x8A0, 1}, {0x899, 12}}) {
    FixturePage fixture;
    fixture.page = page;
    fixture.set = miralux::NationalSet::kFrench;
    pages[page].assign(subpages, MakePageImage(fixture));
  }
  const auto with_top = WithTopTables(pages);
  ASSERT_EQ(with_top.size(), 6u);
  const miralux::PageImage& btt = with_top.at(0x1F0).front();
  const miralux::PageImage& mpt = with_top.at(0x1F1).front();
  // Page n of 100..899 is byte n - 100 of rows 1..20.
  auto at = [](const miralux::PageImage& table, int index) {
    return broadcast::Hamming84Decode(table[(1 + index / 40) * 40 + index % 40]);
  };
  EXPECT_EQ(at(btt, 0), 8);     // 100: a single page
  EXPECT_EQ(at(btt, 201), 10);  // 301: a multi-page
  EXPECT_EQ(at(btt, 799), 10);
  EXPECT_EQ(at(btt, 1), 0);  // 101: not sent
  EXPECT_EQ(at(mpt, 0), 0);
  EXPECT_EQ(at(mpt, 201), 3);
  EXPECT_EQ(at(mpt, 799), 12);
  // Headed and coded as the station's pages are.
  EXPECT_EQ(miralux::PageNationalSet(btt, 0), miralux::NationalSet::kFrench);
  EXPECT_TRUE(std::equal(btt.begin() + 8, btt.begin() + 40, pages.at(0x100)[0].begin() + 8));
  // A station that has its own tables keeps them.
  EXPECT_EQ(WithTopTables(with_top).at(0x1F0).front(), btt);
  pages[0x1F0] = {pages.at(0x100)[0]};
  EXPECT_EQ(WithTopTables(pages).size(), pages.size());
}

}  // namespace
}  // namespace archive
