#include "board/page_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/chip_test_fixture.h"
#include "board/hamming84.h"
#include "board/test_signal.h"

namespace board {
namespace {

namespace ts = test_signal;
using broadcast::Packet;

constexpr ts::Control kGermanErase{.c4_erase = true, .national = 4};
constexpr ts::Control kGerman{.national = 4};

// Request bytes as the program sends them: magazine with bit 3 = capture
// every transmission, digits with 0x10 = must match.
Bytes Every(int mag, int tens, int units) {
  return {uint8_t(0x18 | (mag & 7)), uint8_t(0x10 | tens), uint8_t(0x10 | units), 0, 0, 0, 0};
}
Bytes Once(int mag, int tens, int units) {
  Bytes b = Every(mag, tens, units);
  b[0] &= ~0x08;
  return b;
}

std::string RowText(const PageMemory& memory, int row, int from = 0, int count = 40) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(memory[row][from + i] & 0x7F);
  return text;
}

class PageCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's start values: 8-bit mode, display memory 0.
    ASSERT_TRUE(c.Write({0, 0x00, 0x44}));
    ASSERT_TRUE(c.Write({4, 0x00}));
  }
  void Send(const Packet& p) { c.chip.Receive(p); }
  const PageMemory& Memory(int n) { return c.chip.memory(n); }
  ChipOnWire c;
};

TEST_F(PageCaptureTest, BuilderMatchesTheReferenceHeader) {
  // Header 1/100, subcode 0000, C4, German, parallel, as broadcast.
  const Packet expected = {0x02, 0x15, 0x15, 0x15, 0x15, 0xD0, 0x15, 0x15, 0x15, 0xD0, 0xD3,
                           0xD9, 0xCE, 0x54, 0xC8, 0x20, 0x31, 0xB0, 0xB0, 0x20, 0xCD, 0xEF,
                           0x20, 0x31, 0x32, 0xAE, 0xB0, 0xB5, 0xAE, 0xB9, 0x37, 0x20, 0x20,
                           0x20, 0x31, 0x32, 0xBA, 0xB3, 0x34, 0xBA, 0xB5, 0xB6};
  EXPECT_EQ(ts::Header(0x100, 0, kGermanErase, "SYNTH 100 Mo 12.05.97   12:34:56"), expected);
}

TEST_F(PageCaptureTest, RequestedPageArrivesWhenItEnds) {
  c.Request(0, Every(1, 0, 0));
  ASSERT_TRUE(c.Write({8, 0, 0, 1, 'M', '0', ' ', '1', '0', '0'}));
  c.Mark(0);
  Send(ts::Header(0x100, 0, kGermanErase, "SYNTH 100 Mo 12.05.97   12:34:56"));
  Send(ts::Row(1, 1, "first row"));
  Send(ts::Row(2, 5, "magazine 2 row"));
  Send(ts::Row(1, 3, "third row"));
  EXPECT_TRUE(c.Marked(0)) << "page not complete yet";
  Send(ts::Header(0x234, 0, kGerman, "other magazine"));
  EXPECT_TRUE(c.Marked(0)) << "a header of another magazine ends nothing in parallel mode";
  Send(ts::Row(1, 4, "fourth row"));
  Send(ts::Header(0x101, 0, kGerman, "next page               12:34:57"));
  ASSERT_FALSE(c.Marked(0));

  EXPECT_EQ(c.ReadMemory(0, 25, 0, 10), (Bytes{0, 0, 0, 8, 0, 0, 0, 8, 1, 0}));
  EXPECT_EQ(RowText(Memory(0), 0, 0, 8), " M0 100 ");
  // Memory 0 is the display memory: its clock went on with the next header.
  EXPECT_EQ(RowText(Memory(0), 0, 8, 32), "SYNTH 100 Mo 12.05.97   12:34:57");
  EXPECT_EQ(RowText(Memory(0), 1), "first row" + std::string(31, ' '));
  EXPECT_EQ(RowText(Memory(0), 3), "third row" + std::string(31, ' '));
  EXPECT_EQ(RowText(Memory(0), 4), "fourth row" + std::string(30, ' '));
  EXPECT_EQ(RowText(Memory(0), 5), std::string(40, ' '));
}

TEST_F(PageCaptureTest, ControlRowCarriesDigitsSubcodeAndControlBits) {
  struct Case {
    int page, subcode;
    ts::Control control;
    Bytes row25;
  };
  const Case cases[] = {
      {0x8FE, 0x0000, {}, {0xE, 0xF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x123, 0x3F7F, {}, {3, 2, 0xF, 7, 0xF, 3, 0, 0, 1, 0}},
      {0x100, 0x0012, {.c4_erase = true, .c5 = true, .c6 = true}, {0, 0, 2, 9, 0, 0xC, 0, 0, 1, 0}},
      {0x100,
       0,
       {.c7 = true, .c10 = true, .c11_serial = true, .national = 4},
       {0, 0, 0, 0, 0, 0, 9, 9, 1, 0}},
      {0x100, 0, {.c8 = true, .c9 = true}, {0, 0, 0, 0, 0, 0, 6, 0, 1, 0}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.page));
    c.Request(0, {0x08, 0, 0, 0, 0, 0, 0});  // any page
    c.Mark(0);
    Send(ts::Header(tc.page, tc.subcode, tc.control, "x"));
    Send(ts::Header(tc.page | 0xFF, 0, {.c11_serial = true}, "filler ends the page"));
    EXPECT_FALSE(c.Marked(0));
    EXPECT_EQ(c.ReadMemory(0, 25, 0, 10), tc.row25);
  }
}

TEST_F(PageCaptureTest, SerialHeaderOfAnyMagazineEndsThePage) {
  c.Request(0, Every(3, 0, 0));
  c.Mark(0);
  Send(ts::Header(0x300, 0, {.c11_serial = true}, "p300"));
  Send(ts::Header(0x512, 0, {}, "parallel header of 5"));
  EXPECT_TRUE(c.Marked(0));
  Send(ts::Header(0x512, 0, {.c11_serial = true}, "serial header of 5"));
  EXPECT_FALSE(c.Marked(0));
}

TEST_F(PageCaptureTest, CaptureOnceHoldsCaptureEveryKeepsUpdating) {
  for (bool every : {false, true}) {
    SCOPED_TRACE(every ? "every" : "once");
    ChipOnWire chip;
    ASSERT_TRUE(chip.Write({1, 0x44}));
    chip.Request(0, every ? Every(1, 5, 0) : Once(1, 5, 0));
    chip.Mark(0);
    chip.chip.Receive(ts::Header(0x150, 0, {}, "first"));
    chip.chip.Receive(ts::Row(1, 2, "version one"));
    chip.chip.Receive(ts::Header(0x151, 0, {}, "x"));
    ASSERT_FALSE(chip.Marked(0));
    chip.Mark(0);  // the program has taken the page
    chip.chip.Receive(ts::Header(0x150, 0, {}, "second"));
    chip.chip.Receive(ts::Row(1, 2, "version two"));
    chip.chip.Receive(ts::Header(0x151, 0, {}, "x"));
    EXPECT_EQ(chip.Marked(0), !every) << "a second arrival only when capturing every time";
    EXPECT_EQ(RowText(chip.chip.memory(0), 2, 0, 11), every ? "version two" : "version one");
    EXPECT_EQ(RowText(chip.chip.memory(0), 0, 8, 6), every ? "second" : "first ");
    // A new request starts over, even for the held page.
    chip.Request(0, Once(1, 5, 0));
    chip.chip.Receive(ts::Header(0x150, 0, {}, "third"));
    chip.chip.Receive(ts::Header(0x151, 0, {}, "x"));
    EXPECT_FALSE(chip.Marked(0));
    EXPECT_EQ(RowText(chip.chip.memory(0), 0, 8, 5), "third");
  }
}

TEST_F(PageCaptureTest, RequestDigitsMatchOnlyWhereTheyMustMatch) {
  struct Case {
    const char* name;
    Bytes request;
    int page, subcode;
    bool captured;
  };
  const Case cases[] = {
      {"all wildcards", {0x08, 0, 0, 0, 0, 0, 0}, 0x4A7, 0x1234, true},
      {"exact page", Every(1, 0, 0), 0x100, 0, true},
      {"other units", Every(1, 0, 0), 0x101, 0, false},
      {"other tens", Every(1, 0, 0), 0x110, 0, false},
      {"other magazine", Every(1, 0, 0), 0x200, 0, false},
      {"magazine 8 requested as 0", Every(0, 8, 8), 0x888, 0, true},
      {"magazine 8 is not magazine 1", Every(0, 0, 0), 0x100, 0, false},
      {"units wildcard", {0x19, 0x1F, 0x00, 0, 0, 0, 0}, 0x1F3, 0, true},
      {"units wildcard, other tens", {0x19, 0x1F, 0x00, 0, 0, 0, 0}, 0x1E3, 0, false},
      {"tens wildcard", {0x19, 0x00, 0x15, 0, 0, 0, 0}, 0x1A5, 0, true},
      {"magazine wildcard", {0x08, 0x12, 0x13, 0, 0, 0, 0}, 0x723, 0, true},
      {"S1 must match", {0x19, 0x10, 0x10, 0, 0, 0, 0x13}, 0x100, 0x0003, true},
      {"S1 differs", {0x19, 0x10, 0x10, 0, 0, 0, 0x13}, 0x100, 0x0004, false},
      {"S2 compares 3 bits", {0x19, 0x10, 0x10, 0, 0, 0x15, 0}, 0x100, 0x0050, true},
      {"S3 must match", {0x19, 0x10, 0x10, 0, 0x12, 0, 0}, 0x100, 0x0300, false},
      {"S4 compares 2 bits", {0x19, 0x10, 0x10, 0x13, 0, 0, 0}, 0x100, 0x3000, true},
      {"subcode all must match", {0x19, 0x10, 0x10, 0x10, 0x10, 0x11, 0x12}, 0x100, 0x0012, true},
      {"time filler never", {0x08, 0, 0, 0, 0, 0, 0}, 0x3FF, 0, false},
      {"time filler even when asked for", Every(3, 15, 15), 0x3FF, 0, false},
      {"xFE is a page", Every(3, 15, 14), 0x3FE, 0, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ChipOnWire chip;
    ASSERT_TRUE(chip.Write({1, 0x44}));
    chip.Request(2, tc.request);
    chip.Mark(2);
    chip.chip.Receive(ts::Header(tc.page, tc.subcode, {}, "HEADER"));
    chip.chip.Receive(ts::Header(tc.page | 0xFF, 0, {.c11_serial = true}, "end"));
    EXPECT_EQ(!chip.Marked(2), tc.captured);
    EXPECT_EQ(RowText(chip.chip.memory(2), 0, 8, 6) == "HEADER", tc.captured);
  }
}

TEST_F(PageCaptureTest, RowsAreClearedOnFirstCaptureAndOnErase) {
  c.Request(1, Every(2, 0, 0));
  ASSERT_TRUE(c.Write({8, 1, 9, 0, 'o', 'l', 'd'}));  // left over from before
  Send(ts::Header(0x200, 0, {}, "a"));
  EXPECT_EQ(RowText(Memory(1), 9), std::string(40, ' ')) << "first capture clears";
  Send(ts::Row(2, 6, "six"));
  Send(ts::Row(2, 7, "seven"));
  Send(ts::Header(0x200, 0, {}, "b"));  // no erase: rows not sent again stay
  Send(ts::Row(2, 7, "SEVEN"));
  EXPECT_EQ(RowText(Memory(1), 6, 0, 3), "six");
  EXPECT_EQ(RowText(Memory(1), 7, 0, 5), "SEVEN");
  Send(ts::Header(0x200, 0, {.c4_erase = true}, "c"));
  EXPECT_EQ(RowText(Memory(1), 6), std::string(40, ' '));
  EXPECT_EQ(RowText(Memory(1), 7), std::string(40, ' '));
}

// A memory that captures every page of a magazine: a page that does not
// send some rows shows them blank, never the rows of the page before, with
// or without the erase bit; the same page again keeps what it does not send.
TEST_F(PageCaptureTest, RowsAPageDoesNotSendAreBlankAfterAnotherPage) {
  c.Request(2, {0x18 | 5, 0, 0, 0, 0, 0, 0});  // "5**", every transmission
  Send(ts::Header(0x501, 0, kGerman, "five oh one"));
  for (int row = 1; row <= 3; ++row) Send(ts::Row(5, row, "501 row " + std::to_string(row)));
  Send(ts::Header(0x515, 0, kGerman, "five fifteen"));  // no erase bit
  Send(ts::Row(5, 2, "515 row 2"));
  Send(ts::Header(0x515, 0x0001, kGerman, "subpage one"));
  Send(ts::Row(5, 3, "515/1 row 3"));
  EXPECT_EQ(RowText(Memory(2), 1), std::string(40, ' ')) << "another subpage";
  EXPECT_EQ(RowText(Memory(2), 2), std::string(40, ' '));
  Send(ts::Header(0x515, 0, kGerman, "five fifteen"));
  Send(ts::Row(5, 2, "515 row 2"));
  Send(ts::Header(0x515, 0, kGerman, "again"));
  EXPECT_EQ(RowText(Memory(2), 1), std::string(40, ' ')) << "row 1 of 501 is gone";
  EXPECT_EQ(RowText(Memory(2), 2, 0, 9), "515 row 2") << "the same page keeps its rows";
  EXPECT_EQ(RowText(Memory(2), 3), std::string(40, ' '));
}

TEST_F(PageCaptureTest, ParityModeDecidesWhatIsStored) {
  Packet row = ts::Row(1, 1, "ABCD");
  row[3] ^= 0x01;  // 'B' with a parity error
  for (bool eight_bit : {true, false}) {
    SCOPED_TRACE(eight_bit ? "8-bit" : "7-bit with parity");
    ChipOnWire chip;
    ASSERT_TRUE(chip.Write({1, uint8_t(eight_bit ? 0x44 : 0x04)}));
    chip.Request(0, Every(1, 0, 0));
    chip.chip.Receive(ts::Header(0x100, 0, {}, "HEAD"));
    chip.chip.Receive(row);
    const MemoryRow& stored = chip.chip.memory(0)[1];
    if (eight_bit) {
      EXPECT_EQ(stored[0], row[2]);  // 'A' as sent, parity bit and all
      EXPECT_EQ(stored[1], row[3]);
      EXPECT_EQ(chip.chip.memory(0)[0][8], ts::OddParity('H'));
    } else {
      EXPECT_EQ(stored[0], 'A');
      EXPECT_EQ(stored[1], ' ') << "a bad byte is not written";
      EXPECT_EQ(stored[2], 'C');
      EXPECT_EQ(chip.chip.memory(0)[0][8], 'H');
    }
  }
}

TEST_F(PageCaptureTest, ClockRunsInTheDisplayMemory) {
  ASSERT_TRUE(c.Write({4, 2}));
  c.Request(2, Every(1, 0, 0));
  c.Request(3, Every(1, 0, 0));
  const auto clock = [&] { return RowText(Memory(2), 0, 32, 8); };
  Send(ts::Header(0x155, 0, {}, "TELETEXT                12:00:01"));
  EXPECT_EQ(clock(), "12:00:01");
  EXPECT_EQ(RowText(Memory(3), 0, 32, 8), std::string(8, ' ')) << "only the display memory";
  Send(ts::Header(0x1FF, 0, {}, "TELETEXT                12:00:02"));
  EXPECT_EQ(clock(), "12:00:02") << "time fillers carry the clock too";
  Send(ts::Header(0x455, 0, {}, "MAGAZINE 4              99:99:99"));
  EXPECT_EQ(clock(), "12:00:02") << "other magazines in parallel mode do not count";
  Send(ts::Header(0x455, 0, {.c11_serial = true}, "SERIAL                  12:00:03"));
  EXPECT_EQ(clock(), "12:00:03");
  ASSERT_TRUE(c.Write({0, 0x10}));
  Send(ts::Header(0x155, 0, {}, "TELETEXT                12:00:04"));
  EXPECT_EQ(clock(), "12:00:03") << "register 0 bit 4 stops the clock";
}

TEST_F(PageCaptureTest, RowTwentyFourOnlyWithExtensionPackets) {
  c.Request(0, Every(1, 0, 0));
  ASSERT_TRUE(c.Write({8, 0, 24, 0, 'B', 'A', 'N', 'N', 'E', 'R'}));
  Send(ts::Header(0x100, 0, kGermanErase, "x"));
  Send(ts::Row(1, 24, "fastext"));
  EXPECT_EQ(RowText(Memory(0), 24, 0, 6), "BANNER");
  ASSERT_TRUE(c.Write({1, 0x54}));
  Send(ts::Row(1, 24, "fastext"));
  EXPECT_EQ(RowText(Memory(0), 24, 0, 7), "fastext");
  Send(ts::Row(1, 25, "never stored"));
  Send(ts::Row(1, 26, "never stored"));
  Send(ts::Header(0x101, 0, {}, "x"));
  EXPECT_EQ(c.ReadMemory(0, 25, 0, 10), (Bytes{0, 0, 0, 8, 0, 0, 0, 8, 1, 0}));
}

TEST_F(PageCaptureTest, AcquisitionOffStopsCapture) {
  c.Request(0, Every(1, 0, 0));
  c.Mark(0);
  ASSERT_TRUE(c.Write({1, 0x64}));
  Send(ts::Header(0x100, 0, {}, "HEAD"));
  Send(ts::Header(0x101, 0, {}, "x"));
  EXPECT_TRUE(c.Marked(0));
}

TEST_F(PageCaptureTest, NewRequestDropsTheCaptureInProgress) {
  c.Request(0, Every(1, 0, 0));
  Send(ts::Header(0x100, 0, {}, "old page"));
  c.Request(0, Every(2, 0, 0));
  Send(ts::Row(1, 1, "row of the old page"));
  Send(ts::Header(0x101, 0, {}, "x"));
  EXPECT_TRUE(c.Marked(0)) << "the old page is not announced under the new request";
  EXPECT_EQ(RowText(Memory(0), 1), std::string(40, ' '));
}

TEST_F(PageCaptureTest, DamagedHeadersAndAddresses) {
  // Two bit errors make a Hamming byte uncorrectable; one is corrected. The
  // double error hits two protection bits, so the data bits still read right
  // and only the error flag can keep the page from matching.
  const auto damage2 = [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x05); };
  const auto damage1 = [](uint8_t b) { return static_cast<uint8_t>(b ^ 0x40); };
  ASSERT_TRUE(DecodeHamming84(damage2(ts::Hamming84(1))).error);

  struct Case {
    const char* name;
    int index;  // packet byte to damage
    bool uncorrectable;
    bool captured_exact, captured_wild;
    uint8_t flagged_column;  // row 25 column with the error flag, or 0xFF
  };
  const Case cases[] = {
      {"address byte", 0, true, false, false, 0xFF},
      {"address byte, single error", 0, false, true, true, 0xFF},
      {"units digit", 2, true, false, true, 0},
      {"tens digit", 3, true, false, true, 1},
      {"tens digit, single error", 3, false, true, true, 0xFF},
      {"subcode S1", 4, true, true, true, 2},
      {"control bits", 8, true, true, true, 6},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ChipOnWire chip;
    ASSERT_TRUE(chip.Write({1, 0x44}));
    chip.Request(0, Every(1, 2, 3));
    chip.Request(1, {0x08, 0, 0, 0, 0, 0, 0});
    chip.Mark(0);
    chip.Mark(1);
    Packet header = ts::Header(0x123, 0, {}, "DAMAGED");
    header[tc.index] = tc.uncorrectable ? damage2(header[tc.index]) : damage1(header[tc.index]);
    chip.chip.Receive(header);
    chip.chip.Receive(ts::Header(0x124, 0, {.c11_serial = true}, "end"));
    EXPECT_EQ(!chip.Marked(0), tc.captured_exact);
    EXPECT_EQ(!chip.Marked(1), tc.captured_wild);
    if (tc.captured_wild) {
      const MemoryRow& control = chip.chip.memory(1)[25];
      const Bytes digits = {3, 2, 0, 0, 0, 0, 0, 0};  // units 3, tens 2, the rest 0
      for (int col = 0; col < 8; ++col) {
        EXPECT_EQ((control[col] & 0x10) != 0, col == tc.flagged_column) << col;
        EXPECT_EQ(control[col] & 0x0F, digits[col]) << col;
      }
    }
  }
}

TEST_F(PageCaptureTest, RowsOfADamagedAddressAreDropped) {
  c.Request(0, Every(1, 0, 0));
  Send(ts::Header(0x100, 0, kGermanErase, "x"));
  Packet row = ts::Row(1, 2, "lost");
  row[1] ^= 0x03;
  Send(row);
  EXPECT_EQ(RowText(Memory(0), 2), std::string(40, ' '));
}

// The header scan asks for every page in one memory and reads row 25 after
// each header: with magazines interleaved, each header must still show up.
TEST_F(PageCaptureTest, WildcardMemorySeesEveryHeaderOfInterleavedMagazines) {
  c.Request(1, {0x08, 0, 0, 0, 0, 0, 0});
  struct Step {
    Packet packet;
    int reported;  // page whose control row is new after this packet, or 0
  };
  const Step steps[] = {
      {ts::Header(0x100, 0, {}, "a"), 0},
      {ts::Header(0x200, 0, {}, "b"), 0x100},
      {ts::Row(1, 1, "row of 100"), 0},
      {ts::Header(0x3A5, 0, {}, "c"), 0x200},
      {ts::Row(2, 1, "row of 200"), 0},
      // A filler of magazine 1 ends nothing of magazine 3 in parallel mode.
      {ts::Header(0x1FF, 0, {}, "filler"), 0},
      {ts::Header(0x101, 0, {}, "d"), 0x3A5},
      {ts::Header(0x101, 0, {}, "d again"), 0x101},
  };
  c.Mark(1);
  for (const Step& s : steps) {
    Send(s.packet);
    const MemoryRow& control = Memory(1)[25];
    if (s.reported == 0) {
      EXPECT_TRUE(c.Marked(1));
      continue;
    }
    ASSERT_FALSE(c.Marked(1)) << std::hex << s.reported;
    const int page = (control[8] == 0 ? 8 : control[8]) << 8 | control[1] << 4 | control[0];
    EXPECT_EQ(page, s.reported);
    c.Mark(1);
  }
}

// A stream of pages with random bit errors: the chip must never crash or
// store a page it was not asked for, and every arrival must describe the
// requested page with undamaged page digits.
TEST_F(PageCaptureTest, SurvivesRandomBitErrors) {
  std::mt19937 rng(1234);
  std::vector<Packet> clean;
  for (int page : {0x100, 0x1F0, 0x150, 0x1FF, 0x200, 0x1F0, 0x899, 0x1F1}) {
    clean.push_back(ts::Header(page, (page & 0x0F) + 1, {.c4_erase = true}, "HEADER"));
    for (int row = 1; row <= 23; ++row) clean.push_back(ts::Row(page >> 8, row, "row"));
  }
  c.Request(0, Every(1, 15, 0));
  c.Request(1, {0x08, 0, 0, 0, 0, 0, 0});
  c.Request(2, {0x19, 0x1F, 0x10, 0x10, 0x10, 0x10, 0x10});
  int arrivals = 0;
  for (int pass = 0; pass < 300; ++pass) {
    for (Packet p : clean) {
      for (uint8_t& byte : p) {
        if (rng() % 40 == 0) byte ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      Send(p);
      if (!c.Marked(0)) {
        ++arrivals;
        const MemoryRow& control = Memory(0)[25];
        ASSERT_EQ(control[0], 0x0);
        ASSERT_EQ(control[1], 0xF);
        ASSERT_EQ(control[8], 1);
        c.Mark(0);
      }
      ASSERT_TRUE(c.Marked(2)) << "subcode 0000 of 1F0 is never sent";
    }
  }
  EXPECT_GT(arrivals, 100);
  // Pure noise as well.
  for (int i = 0; i < 20000; ++i) {
    Packet p;
    for (uint8_t& byte : p) byte = static_cast<uint8_t>(rng());
    Send(p);
  }
  EXPECT_EQ(c.ReadMemory(5, 0, 0, 1), (Bytes{0x20}));  // still answers
}

}  // namespace
}  // namespace board
