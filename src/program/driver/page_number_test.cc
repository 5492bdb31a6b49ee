/*
 * Checks the page number conversions, digit helpers and input filter against literal cases, and
 * runs the value-to-text round trip from 0x100 to 0x8FF. The last test pins the string order that
 * page comparisons rely on.
 */
#include "program/driver/page_number.h"

#include <gtest/gtest.h>

namespace miralux {
namespace {

TEST(PageNumberTest, ValueOfText) {
  struct Case {
    const char* text;
    uint16_t value;
  };
  // "*12" gives 0 although digits follow, because its first character alone decides.
  const Case cases[] = {{"100", 256}, {"1F0", 496}, {"8FF", 2303}, {"1A5", 0x1A5}, {"---", 0},
                        {"", 0},      {"000", 0},   {"   ", 0},    {"***", 0},     {"*12", 0}};
  for (const Case& c : cases) EXPECT_EQ(PageValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(PageNumberTest, TextOfValue) {
  EXPECT_EQ(PageText(256), "100");
  EXPECT_EQ(PageText(0x1A5), "1A5");
  // One below page 100 is 0x0FF, so the text keeps its leading zero.
  EXPECT_EQ(PageText(PageValue("100") - 1), "0FF");
  EXPECT_EQ(PageText(PageValue("8FF")), "8FF");
  EXPECT_EQ(PageText(0xFFF), "FFF");
  // ASSERT stops at the first mismatch instead of reporting up to 2048 failures.
  for (uint16_t v = 0x100; v <= 0x8FF; ++v) ASSERT_EQ(PageValue(PageText(v)), v);
}

TEST(PageNumberTest, HexDigits) {
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('A'), 10);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('7'), 7);
  EXPECT_EQ(HexDigitChar(0), '0');
  EXPECT_EQ(HexDigitChar(9), '9');
  EXPECT_EQ(HexDigitChar(10), 'A');
  EXPECT_EQ(HexDigitChar(15), 'F');
  EXPECT_EQ(HexDigitOrQuery(15), 'F');
  EXPECT_EQ(HexDigitOrQuery(16), '?');
  EXPECT_EQ(HexDigitOrQuery(255), '?');
  EXPECT_EQ(HexByteText(0x3C), "3C");
  EXPECT_EQ(HexByteText(0x00), "00");
  EXPECT_EQ(HexByteText(0xFF), "FF");
}

TEST(PageNumberTest, PageInputChars) {
  struct Case {
    char in;
    char limit;
    bool accepted;
    char out;
  };
  const Case cases[] = {
      {'a', '0', true, 'A'}, {'f', '0', true, 'F'}, {'g', '0', false, 'G'}, {'9', '8', false, '9'},
      {'8', '8', true, '8'}, {'*', '8', true, '*'}, {'0', '8', true, '0'},  {'A', '8', false, 'A'},
      {'5', '0', true, '5'}, {'*', '0', true, '*'}, {' ', '0', false, ' '},
  };
  for (const Case& c : cases) {
    char ch = c.in;
    EXPECT_EQ(IsPageInputChar(ch, c.limit), c.accepted) << c.in << " limit " << c.limit;
    // The character is upper-cased even when refused, as with 'g' to 'G'.
    EXPECT_EQ(ch, c.out);
  }
}

TEST(PageNumberTest, TextOrder) {
  // Blank, '-' and '0' are 32, 45 and 48 in ASCII, so placeholders sort before real pages.
  const PageNumber ordered[] = {"   ", "---", "000", "100", "1F0", "8FF", "900"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) EXPECT_LT(ordered[i], ordered[i + 1]);
}

}  // namespace
}  // namespace miralux
