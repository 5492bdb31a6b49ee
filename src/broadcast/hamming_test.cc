#include "broadcast/hamming.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace broadcast {
namespace {

// The code words as published for teletext, nibble value 0..15.
constexpr uint8_t kPublished[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                    0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

// Reference decoder written from the check-sum rules (independent of the
// table used in the code): returns the nibble or -1.
int CheckSumDecode(uint8_t b) {
  auto bit = [b](int i) { return (b >> i) & 1; };
  int a = bit(0) ^ bit(1) ^ bit(5) ^ bit(7);
  int bb = bit(1) ^ bit(2) ^ bit(3) ^ bit(7);
  int c = bit(1) ^ bit(3) ^ bit(4) ^ bit(5);
  int d = std::popcount(static_cast<unsigned>(b)) & 1;
  int d1 = bit(1), d2 = bit(3), d3 = bit(5), d4 = bit(7);
  if (a && bb && c && d) return d1 | d2 << 1 | d3 << 2 | d4 << 3;
  if (d == 1) return -1;  // parity right but a check failed: two errors
  // Single error: flip the data bit the failing checks name.
  if (!a && !bb && !c)
    d1 ^= 1;
  else if (a && !bb && !c)
    d2 ^= 1;
  else if (!a && bb && !c)
    d3 ^= 1;
  else if (!a && !bb && c)
    d4 ^= 1;
  return d1 | d2 << 1 | d3 << 2 | d4 << 3;
}

TEST(Hamming84, EncodesPublishedCodeWords) {
  for (int v = 0; v < 16; ++v) {
    EXPECT_EQ(Hamming84Encode(static_cast<uint8_t>(v)), kPublished[v]) << v;
    // Upper bits of the argument are ignored.
    EXPECT_EQ(Hamming84Encode(static_cast<uint8_t>(v | 0xF0)), kPublished[v]) << v;
  }
}

TEST(Hamming84, EveryByteDecodesLikeTheCheckSumRules) {
  int valid = 0, corrected = 0, rejected = 0;
  for (int b = 0; b < 256; ++b) {
    const int got = Hamming84Decode(static_cast<uint8_t>(b));
    const int want = CheckSumDecode(static_cast<uint8_t>(b));
    EXPECT_EQ(got == kHammingUncorrectable ? -1 : got, want) << "byte " << b;
    if (Hamming84IsCodeWord(static_cast<uint8_t>(b))) {
      ++valid;
    } else if (got >= 0) {
      ++corrected;
    } else {
      ++rejected;
    }
  }
  // The partition of the 256 bytes a distance-4 code must give.
  EXPECT_EQ(valid, 16);
  EXPECT_EQ(corrected, 128);
  EXPECT_EQ(rejected, 112);
}

TEST(Hamming84, SingleErrorsCorrectDoubleErrorsAreFlagged) {
  for (int v = 0; v < 16; ++v) {
    const uint8_t code = Hamming84Encode(static_cast<uint8_t>(v));
    EXPECT_TRUE(Hamming84IsCodeWord(code));
    EXPECT_EQ(Hamming84Decode(code), v);
    for (int i = 0; i < 8; ++i) {
      const uint8_t one = code ^ (1 << i);
      EXPECT_FALSE(Hamming84IsCodeWord(one));
      EXPECT_EQ(Hamming84Decode(one), v) << "value " << v << " bit " << i;
      for (int j = i + 1; j < 8; ++j) {
        EXPECT_EQ(Hamming84Decode(code ^ (1 << i) ^ (1 << j)), kHammingUncorrectable)
            << "value " << v << " bits " << i << "," << j;
      }
    }
  }
}

TEST(Hamming2418, PublishedVectors) {
  struct Case {
    uint32_t data;
    uint8_t bytes[3];
  };
  const Case cases[] = {
      {0x00000, {0x8B, 0x80, 0x00}},
      {0x3FFFF, {0x74, 0x7F, 0xFF}},
      {0x00001, {0x8C, 0x80, 0x80}},
  };
  for (const Case& c : cases) {
    uint8_t out[3];
    Hamming2418Encode(c.data, out);
    EXPECT_EQ(out[0], c.bytes[0]) << c.data;
    EXPECT_EQ(out[1], c.bytes[1]) << c.data;
    EXPECT_EQ(out[2], c.bytes[2]) << c.data;
    EXPECT_EQ(Hamming2418Decode(c.bytes), static_cast<int32_t>(c.data));
  }
}

TEST(Hamming2418, CorrectsEverySingleErrorAndRejectsDoubleErrors) {
  const uint32_t samples[] = {0x00000, 0x3FFFF, 0x00001, 0x2A5A5, 0x15A5A, 0x3C0F3};
  for (uint32_t data : samples) {
    uint8_t code[3];
    Hamming2418Encode(data, code);
    for (int i = 0; i < 24; ++i) {
      uint8_t one[3] = {code[0], code[1], code[2]};
      one[i / 8] ^= static_cast<uint8_t>(1 << (i % 8));
      EXPECT_EQ(Hamming2418Decode(one), static_cast<int32_t>(data)) << data << " bit " << i;
      for (int j = i + 1; j < 24; ++j) {
        uint8_t two[3] = {one[0], one[1], one[2]};
        two[j / 8] ^= static_cast<uint8_t>(1 << (j % 8));
        EXPECT_EQ(Hamming2418Decode(two), kHammingUncorrectable)
            << data << " bits " << i << "," << j;
      }
    }
  }
}

}  // namespace
}  // namespace broadcast
