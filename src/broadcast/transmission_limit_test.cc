#include "broadcast/transmission_limit.h"

#include <gtest/gtest.h>

#include <map>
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

// A limit as MeasureTransmissionLimit fills it: the first complete
// transmission of each subpage of each page.
TransmissionLimit LimitOf(const std::map<uint16_t, std::map<uint16_t, double>>& complete,
                          double ninety_percent) {
  TransmissionLimit limit;
  limit.complete = complete;
  limit.ninety_percent = ninety_percent;
  return limit;
}

TEST(BusFloorTest, ReadsQueueBehindTheStartUpAndEachOther) {
  const BusCosts costs{0.5, 0.1};
  struct Case {
    const char* what;
    std::map<uint16_t, std::map<uint16_t, double>> complete;
    double limit_90;
    double all, ninety;
  } cases[] = {
      // Both pages on the air before the start-up ends: two reads after it.
      {"early pages", {{0x100, {{0, 0.1}}}, {0x101, {{0, 0.2}}}}, 0.2, 0.7, 0.7},
      // A page completed late is read as soon as it is complete.
      {"one late page", {{0x100, {{0, 0.1}}}, {0x101, {{0, 3.0}}}}, 3.0, 3.1, 3.0},
      // Reads that pile up: 0.5 + 0.1 for the first, then 1.0 is ready but
      // the reads go on back to back: 1.0 + 0.1 * 3.
      {"a carousel piles up reads",
       {{0x100, {{0, 0.2}}}, {0x200, {{1, 1.0}, {2, 1.0}, {3, 1.0}}}},
       1.0,
       1.3,
       1.0},
      // Ten pages: the nine with the fewest subpages (nine single pages)
      // cost nine reads after the start-up; the carousel of 20 comes last.
      {"ninety percent of the pages", {}, 0.3, 0.5 + 0.1 * 29, 0.5 + 0.1 * 9},
  };
  for (int p = 0; p < 9; ++p) cases[3].complete[static_cast<uint16_t>(0x100 + p)] = {{0, 0.3}};
  for (uint16_t s = 1; s <= 20; ++s) cases[3].complete[0x200][s] = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BusFloor floor = MeasureBusFloor(LimitOf(c.complete, c.limit_90), costs);
    EXPECT_NEAR(floor.all_pages, c.all, 1e-9);
    EXPECT_NEAR(floor.ninety_percent, c.ninety, 1e-9);
  }
  EXPECT_EQ(MeasureBusFloor(TransmissionLimit{}, costs).all_pages, -1);
}

TEST(BusFloorTest, NeverBelowTheTransmissionLimit) {
  // A signal whose pages come far apart: the bus is idle most of the time
  // and the floor is the limit plus one read.
  TransmissionLimit limit;
  for (int p = 0; p < 20; ++p) limit.complete[static_cast<uint16_t>(0x100 + p)][0] = 10.0 * p;
  limit.all_pages = 190;
  limit.ninety_percent = 170;
  const BusFloor floor = MeasureBusFloor(limit, BusCosts{0.65, 0.077});
  EXPECT_NEAR(floor.all_pages, 190.077, 1e-9);
  EXPECT_NEAR(floor.ninety_percent, 170, 1e-9);
}

}  // namespace
}  // namespace broadcast
