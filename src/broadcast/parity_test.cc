/*
 * Checks the parity functions against fixed bytes, then over all 128 characters.
 */
#include "broadcast/parity.h"

#include <gtest/gtest.h>

namespace broadcast {
namespace {

TEST(Parity, PublishedExamples) {
  struct Case {
    uint8_t c, byte;
  };
  // 'A' has two ones and gains bit 7; '1' has three and stays as it is.
  const Case cases[] = {{'A', 0xC1}, {'1', 0x31}, {' ', 0x20}, {0x7F, 0x7F}, {0x00, 0x80}};
  for (const Case& c : cases) {
    EXPECT_EQ(AddOddParity(c.c), c.byte) << int{c.c};
    EXPECT_TRUE(HasOddParity(c.byte));
    EXPECT_EQ(StripParity(c.byte), c.c);
  }
}

TEST(Parity, EveryCharacterGetsOddParityAndAnyBitFlipIsDetected) {
  for (int c = 0; c < 128; ++c) {
    const uint8_t byte = AddOddParity(static_cast<uint8_t>(c));
    EXPECT_EQ(StripParity(byte), c);
    EXPECT_TRUE(HasOddParity(byte));
    // The parity bit of the argument does not matter.
    EXPECT_EQ(AddOddParity(static_cast<uint8_t>(c | 0x80)), byte);
    // One flipped bit changes the count of ones by one, so odd turns even; two flips would cancel
    // out.
    for (int i = 0; i < 8; ++i) {
      EXPECT_FALSE(HasOddParity(byte ^ (1 << i))) << c << " bit " << i;
    }
  }
}

}  // namespace
}  // namespace broadcast
