#include "program/acquisition/time_coded_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace miralux {
namespace {

// Subcode of hh:mm as a header carries it.
uint16_t Time(int hh, int mm) {
  return static_cast<uint16_t>((hh / 10) << 11 | (hh % 10) << 7 | (mm / 10) << 4 | (mm % 10));
}

TEST(TimeCodedPagesTest, SubcodesThatReadAsTimes) {
  const struct {
    uint16_t subcode;
    bool time;
  } cases[] = {
      {Time(14, 5), true},
      {Time(1, 0), true},
      {Time(23, 59), true},
      {Time(0, 30), false},  // carousel number 0030
      {0x0001, false},
      {0x0000, false},
      {Time(24, 0), false},
      {static_cast<uint16_t>(0x0500 | 0x05), false},         // hour units A: 0A:05
      {static_cast<uint16_t>(Time(12, 0) | 0x0060), false},  // minutes 60
      {static_cast<uint16_t>(Time(12, 0) | 0x000A), false},  // minute units A
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsAsTime(c.subcode), c.time) << std::hex << c.subcode;
}

TEST(TimeCodedPagesTest, VersionsThatReplaceOneAnotherAreTimeCoded) {
  const struct {
    const char* what;
    std::vector<uint16_t> sightings;
    bool time_coded;
    uint16_t newest;
  } cases[] = {
      {"new version every minute, each seen a few times",
       {Time(14, 5), Time(14, 5), Time(14, 6), Time(14, 6), Time(14, 6), Time(14, 8)},
       true,
       Time(14, 8)},
      {"one version only", {Time(14, 5), Time(14, 5)}, false, Time(14, 5)},
      {"carousel named by times goes round",
       {Time(8, 0), Time(12, 30), Time(18, 45), Time(8, 0)},
       false,
       Time(18, 45)},
      {"numbered carousel", {0x0001, 0x0002, 0x0003}, false, 0x0003},
      {"a time after a carousel number", {0x0001, Time(14, 5)}, false, Time(14, 5)},
      {"times across midnight", {Time(23, 59), Time(1, 2)}, true, Time(1, 2)},
  };
  for (const auto& c : cases) {
    SubcodeHistory h;
    for (uint16_t s : c.sightings) h.See(s);
    EXPECT_EQ(h.TimeCoded(), c.time_coded) << c.what;
    EXPECT_EQ(h.Newest(), c.newest) << c.what;
  }
}

TEST(TimeCodedPagesTest, AnOldVersionComingBackShowsTheCarousel) {
  SubcodeHistory h;
  h.See(Time(8, 0));
  h.See(Time(12, 30));
  EXPECT_TRUE(h.TimeCoded());
  EXPECT_FALSE(h.GoesRound());
  h.See(Time(8, 0));
  EXPECT_TRUE(h.GoesRound());
  EXPECT_FALSE(h.TimeCoded());
  EXPECT_EQ(h.Distinct(), 2u);
}

}  // namespace
}  // namespace miralux
