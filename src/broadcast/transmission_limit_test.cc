#include "broadcast/transmission_limit.h"

#include <gtest/gtest.h>

#include <vector>

#include "broadcast/packet_format.h"

namespace broadcast {
namespace {

// Plays a list of packets once.
class Packets : public PacketSource {
 public:
  explicit Packets(std::vector<Packet> packets) : packets_(std::move(packets)) {}
  bool Next(Packet& packet) override {
    if (next_ >= packets_.size()) return false;
    packet = packets_[next_++];
    return true;
  }
  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  std::vector<Packet> packets_;
  size_t next_ = 0;
};

Packet Header(int magazine, int page, uint16_t subcode, uint16_t control = 0) {
  Packet p{};
  PageHeader h;
  h.magazine = magazine;
  h.page = page;
  h.subcode = subcode;
  h.control = control;
  BuildHeader(p, h, "TEST");
  return p;
}

Packet Row(int magazine, int row) {
  Packet p{};
  BuildRow(p, magazine, row, "text");
  return p;
}

TEST(TransmissionLimitTest, PagesCountWhenTheyEndInParallelAndSerialMode) {
  // Parallel: a page of magazine 1 ends only at the next header of
  // magazine 1; magazine 2's header between does not end it.
  std::vector<Packet> parallel = {
      Header(1, 0x00, 0), Row(1, 1),          Header(2, 0x00, 0),
      Row(2, 1),          Header(1, 0x01, 0),  // packet 4: ends 100
      Row(1, 1),          Header(2, 0x10, 0),  // packet 6: ends 200
      Header(1, 0xFF, 0),  // packet 7: a time filler ends 101 and counts as no page
      Header(2, 0xFF, 0),  // packet 8: ends 210
      Header(1, 0xF0, 0), Header(1, 0x02, 0),  // 1F0 is not a page with decimal digits
  };
  Packets source(parallel);
  const TransmissionLimit limit = MeasureTransmissionLimit(source, 100, 10);
  ASSERT_EQ(limit.complete.size(), 4u);
  EXPECT_DOUBLE_EQ(limit.complete.at(0x100).at(0), 0.4);
  EXPECT_DOUBLE_EQ(limit.complete.at(0x200).at(0), 0.6);
  EXPECT_DOUBLE_EQ(limit.complete.at(0x101).at(0), 0.7);
  EXPECT_DOUBLE_EQ(limit.complete.at(0x210).at(0), 0.8);
  EXPECT_FALSE(limit.complete.count(0x102)) << "never ended";
  EXPECT_DOUBLE_EQ(limit.all_pages, 0.8);
  EXPECT_DOUBLE_EQ(limit.ninety_percent, 0.8);

  // Serial: any header ends the page on the air.
  std::vector<Packet> serial = {Header(1, 0x00, 0, kMagazineSerial), Row(1, 1),
                                Header(2, 0x00, 0, kMagazineSerial),
                                Header(2, 0x01, 0, kMagazineSerial)};
  Packets serial_source(serial);
  const TransmissionLimit s = MeasureTransmissionLimit(serial_source, 100, 10);
  EXPECT_DOUBLE_EQ(s.complete.at(0x100).at(0), 0.2);
  EXPECT_DOUBLE_EQ(s.complete.at(0x200).at(0), 0.3);
}

TEST(TransmissionLimitTest, APageIsCompleteWhenEverySubpageWasOnceOnTheAir) {
  std::vector<Packet> packets;
  // Ten single pages, then the three subpages of a carousel far apart, each
  // twice; the first transmission of each counts.
  for (int i = 0; i < 10; ++i) packets.push_back(Header(1, i, 0, kMagazineSerial));
  for (int round = 0; round < 2; ++round) {
    for (int s = 1; s <= 3; ++s) {
      packets.push_back(Header(3, 0x50, CarouselSubcode(s), kMagazineSerial));
      for (int k = 0; k < 10; ++k) packets.push_back(Header(1, 0x20, 0, kMagazineSerial));
    }
  }
  Packets source(packets);
  const TransmissionLimit limit = MeasureTransmissionLimit(source, 1000, 1);
  EXPECT_EQ(limit.complete.size(), 12u);
  EXPECT_EQ(limit.subpage_count(), 14u);
  EXPECT_EQ(limit.Subpages(0x350), (std::set<uint16_t>{1, 2, 3}));
  // The carousel's last subpage ends with the header after it: packet 33.
  EXPECT_DOUBLE_EQ(limit.all_pages, 33);
  // 90 % of 12 pages is 11: the eleventh, 120, is done at packet 12.
  EXPECT_DOUBLE_EQ(limit.ninety_percent, 12);
  EXPECT_DOUBLE_EQ(limit.all_subpages, 33);
}

TEST(TransmissionLimitTest, HeadersWithUncorrectableDigitsDoNotCount) {
  Packet broken = Header(1, 0x23, 0, kMagazineSerial);
  broken[2] = 0x01;  // two bits off the nearest code word: the units digit is lost
  std::vector<Packet> packets = {broken, Header(1, 0x24, 0, kMagazineSerial),
                                 Header(1, 0x25, 0, kMagazineSerial)};
  Packets source(packets);
  const TransmissionLimit limit = MeasureTransmissionLimit(source, 10, 1);
  EXPECT_EQ(limit.complete.size(), 1u);
  EXPECT_TRUE(limit.complete.count(0x124));
}

}  // namespace
}  // namespace broadcast
