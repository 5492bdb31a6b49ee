/*
 * Checks the packet fields in both directions: built bytes against fixed byte values, and decoded
 * fields against the ones that went in. The fixed values catch an encoder and a decoder that are
 * wrong in the same way, which a round trip alone would let through. Damaged addresses and packets
 * of another row must be refused.
 */
#include "broadcast/packet_format.h"

#include <gtest/gtest.h>

#include "broadcast/hamming.h"
#include "broadcast/parity.h"

namespace broadcast {
namespace {

TEST(PacketAddress, PublishedExamplesRoundTrip) {
  struct Case {
    int magazine, row;
    uint8_t b0, b1;
  };
  // Magazine 1, row 23 gives the nibbles 1 | 8 = 9 and 23 >> 1 = 11, sent as 0xC7 and 0x9B.
  // Magazine 8 is sent as 0 and must come back as 8.
  const Case cases[] = {
      {1, 0, 0x02, 0x15},  {1, 1, 0xC7, 0x15},  {1, 23, 0xC7, 0x9B},
      {1, 24, 0x02, 0xA1}, {8, 25, 0xD0, 0xA1}, {8, 30, 0x15, 0xEA},
  };
  for (const Case& c : cases) {
    Packet p{};
    SetAddress(p, c.magazine, c.row);
    EXPECT_EQ(p[0], c.b0) << c.magazine << "/" << c.row;
    EXPECT_EQ(p[1], c.b1) << c.magazine << "/" << c.row;
    int m = 0, r = 0;
    ASSERT_TRUE(DecodeAddress(p, &m, &r));
    EXPECT_EQ(m, c.magazine);
    EXPECT_EQ(r, c.row);
  }
}

TEST(PacketAddress, EveryMagazineAndRowRoundTripsAndDamageIsRejected) {
  for (int m = 1; m <= 8; ++m) {
    for (int r = 0; r < 32; ++r) {
      Packet p{};
      SetAddress(p, m, r);
      // A single bit error in either byte is corrected.
      p[1] ^= 0x40;
      int dm = 0, dr = 0;
      ASSERT_TRUE(DecodeAddress(p, &dm, &dr));
      EXPECT_EQ(dm, m);
      EXPECT_EQ(dr, r);
      // Two errors in one byte make the address unusable.
      p[0] ^= 0x03;
      // The second byte still carries its single, correctable error, so the refusal comes from the
      // first byte alone.
      EXPECT_FALSE(DecodeAddress(p, &dm, &dr));
    }
  }
}

TEST(PageHeaderFormat, MatchesPublishedHeaderVector) {
  // Header 1/100, subcode 0000, C4, German, parallel.
  const uint8_t want[42] = {0x02, 0x15, 0x15, 0x15, 0x15, 0xD0, 0x15, 0x15, 0x15, 0xD0, 0xD3,
                            0xD9, 0xCE, 0x54, 0xC8, 0x20, 0x31, 0xB0, 0xB0, 0x20, 0xCD, 0xEF,
                            0x20, 0x31, 0x32, 0xAE, 0xB0, 0xB5, 0xAE, 0xB9, 0x37, 0x20, 0x20,
                            0x20, 0x31, 0x32, 0xBA, 0xB3, 0x34, 0xBA, 0xB5, 0xB6};
  PageHeader h;
  h.magazine = 1;
  h.page = 0x00;
  h.control = kErasePage;
  h.national_option = kNationalOptionGerman;
  Packet p{};
  // The text is exactly 32 characters, so no padding takes part. Bytes 5 and 9 are both 0xD0, the
  // code of 8: C4 in the first, the German option 4 shifted left by one in the second.
  BuildHeader(p, h, "SYNTH 100 Mo 12.05.97   12:34:56");
  for (int i = 0; i < 42; ++i) EXPECT_EQ(p[i], want[i]) << "byte " << i;
}

TEST(PageHeaderFormat, FieldsRoundTrip) {
  struct Case {
    int magazine, page;
    uint16_t subcode, control;
    uint8_t national;
  };
  // Together the rows set each control bit from C4 to C11 at least once, and 0x1FFF fills all 13
  // subcode bits.
  const Case cases[] = {
      {8, 0x88, CarouselSubcode(1), kSubtitle | kErasePage, kNationalOptionGerman},
      {1, 0xF0, 0x1FA0, kSuppressHeader | kInterruptedSequence | kMagazineSerial, 6},
      {3, 0x01, CarouselSubcode(12), kErasePage | kNewsflash | kUpdateIndicator, 0},
      {5, 0xFF, 0x1FFF, kInhibitDisplay | kMagazineSerial, 7},
  };
  for (const Case& c : cases) {
    PageHeader h{c.magazine, c.page, c.subcode, c.control, c.national};
    Packet p{};
    BuildHeader(p, h, "text");
    for (int i = 2; i < 10; ++i) EXPECT_TRUE(Hamming84IsCodeWord(p[i])) << i;
    for (int i = 10; i < 42; ++i) EXPECT_TRUE(HasOddParity(p[i])) << i;
    PageHeader d;
    ASSERT_TRUE(DecodeHeader(p, &d));
    EXPECT_EQ(d.magazine, c.magazine);
    EXPECT_EQ(d.page, c.page);
    EXPECT_EQ(d.subcode, c.subcode);
    EXPECT_EQ(d.control, c.control);
    EXPECT_EQ(d.national_option, c.national);
  }
}

TEST(PageHeaderFormat, RowPacketsAreNotHeaders) {
  Packet p{};
  BuildRow(p, 2, 5, "Hello");
  PageHeader d;
  // Row 5 is refused by its address, before bytes 2 to 9 are decoded.
  EXPECT_FALSE(DecodeHeader(p, &d));
  EXPECT_EQ(p[2], AddOddParity('H'));
  EXPECT_EQ(p[41], AddOddParity(' '));
}

TEST(CarouselSubcodes, DecimalDigitsInS1AndS2) {
  struct Case {
    int n;
    uint16_t subcode;
  };
  // S1 in bits 0-3, S2 in bits 4-6.
  const Case cases[] = {{0, 0x0000},  {1, 0x0001},  {9, 0x0009},  {10, 0x0010},
                        {42, 0x0042}, {79, 0x0079}, {120, 0x0079}};
  // 120 is out of range and must be clamped to 79.
  for (const Case& c : cases) EXPECT_EQ(CarouselSubcode(c.n), c.subcode) << c.n;
}

}  // namespace
}  // namespace broadcast
