/*
 * Exercises the chip mostly as a program would, through a bus master and the slave protocol, then
 * looks at its registers and memories directly. The tests that need packets skip the wire and call
 * SetSignal and Receive by hand. Each test, address or table row builds its own chip, so no
 * setting carries over. Many writes share the form {8, memory, row, column, data...}: the first
 * byte picks register 8, the next three set the cursor, and the rest reach memory through register
 * 11.
 */
#include "board/decoder_chip.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/chip_test_fixture.h"
#include "board/hamming84.h"

namespace board {
namespace {

TEST(DecoderChipTest, AnswersOnlyItsOwnAddresses) {
  for (int address = 0; address < 256; ++address) {
    ChipOnWire c;
    c.master.Start();
    const bool ack = c.master.WriteByte(static_cast<uint8_t>(address));
    // After its read address the chip sends a byte: take it, unacknowledged.
    if (ack && (address & 1)) c.master.ReadByte(true);
    // Without the read above the chip would hold SDA low, as its memory is all 0x20 and the first
    // bit of that is 0; the master could then form no STOP.
    c.master.Stop();
    EXPECT_EQ(ack, address == 0x22 || address == 0x23) << std::hex << address;
    // Whatever happened, the chip let go of the data line.
    EXPECT_TRUE(c.wire.sda());
  }
}

// The slave goes idle when Select refuses 0x24, so no later byte reaches the chip. Register 9,
// which the 5 would have set, keeps its 0.
TEST(DecoderChipTest, ForeignAddressTransferLeavesChipAlone) {
  ChipOnWire c;
  // Same bytes as a memory write, but to another device.
  EXPECT_FALSE(c.master.Write(0x24, {8, 0, 5, 0, 'X'}));
  EXPECT_EQ(c.chip.memory(0)[5][0], 0x20);
  EXPECT_EQ(c.chip.registers()[9], 0);
}

TEST(DecoderChipTest, MemoryWriteAndReadBackFollowTheCursor) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({8, 3, 7, 38, 'a', 'b', 'c', 'd'}));
  // The cursor wraps from column 39 to column 0 of the next row.
  EXPECT_EQ(c.chip.memory(3)[7][38], 'a');
  EXPECT_EQ(c.chip.memory(3)[7][39], 'b');
  EXPECT_EQ(c.chip.memory(3)[8][0], 'c');
  EXPECT_EQ(c.chip.memory(3)[8][1], 'd');
  EXPECT_EQ(c.ReadMemory(3, 7, 38, 4), (Bytes{'a', 'b', 'c', 'd'}));
  // Reading went on from where the cursor was left.
  EXPECT_EQ(c.Read(1), (Bytes{0x20}));
  // Five bytes were read, from columns 38, 39, 0, 1 and 2. Stopping at column 3 shows that none is
  // fetched beyond those asked for.
  EXPECT_EQ(c.chip.registers()[9], 8);
  EXPECT_EQ(c.chip.registers()[10], 3);
}

TEST(DecoderChipTest, CursorWrapsFromTheControlRowToRowZero) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({8, 1, 25, 39, 'Z', 'A'}));
  EXPECT_EQ(c.chip.memory(1)[25][39], 'Z');
  EXPECT_EQ(c.chip.memory(1)[0][0], 'A');
}

TEST(DecoderChipTest, PointerMovesOnExceptAtTheDataPorts) {
  struct Case {
    const char* name;
    Bytes write;
    std::vector<std::pair<int, uint8_t>> registers;  // expected values
  };
  // In the register 3 row all three bytes after 0x20 land in register 3, so it ends with the last
  // one and register 4 stays 0.
  const Case cases[] = {
      {"consecutive registers",
       {4, 1, 0x0A, 0x0B, 0x20},
       {{4, 1}, {5, 0x0A}, {6, 0x0B}, {7, 0x20}}},
      {"register 3 keeps the pointer", {2, 0x20, 0x19, 0x10, 0x10}, {{2, 0x20}, {3, 0x10}, {4, 0}}},
      {"pointer past 11 is harmless", {11, 'x'}, {{8, 0}}},
      {"single register", {1, 0x44}, {{1, 0x44}, {2, 0}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ChipOnWire c;
    ASSERT_TRUE(c.Write(tc.write));
    for (auto [reg, value] : tc.registers) EXPECT_EQ(c.chip.registers()[reg], value) << reg;
  }
}

TEST(DecoderChipTest, RegisterElevenStoresSuccessiveBytes) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({8, 2, 0, 0}));
  // Starting at 11 leaves registers 8 to 10 as the previous transfer set them, so the cursor
  // survives the STOP in between.
  ASSERT_TRUE(c.Write({11, 'M', '2', ' '}));
  EXPECT_EQ(c.ReadMemory(2, 0, 0, 3), (Bytes{'M', '2', ' '}));
}

TEST(DecoderChipTest, ClearBitFillsOnlyTheNamedMemoryWithSpaces) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({8, 5, 3, 0, 1, 2, 3}));
  ASSERT_TRUE(c.Write({8, 6, 3, 0, 1, 2, 3}));
  ASSERT_TRUE(c.Write({8, 5 | 0x08}));
  for (int row = 0; row < 26; ++row) {
    for (int col = 0; col < 40; ++col) ASSERT_EQ(c.chip.memory(5)[row][col], 0x20);
  }
  EXPECT_EQ(c.chip.memory(6)[3][0], 1);
  // The clear bit is a command, not a setting.
  EXPECT_EQ(c.chip.registers()[8], 5);
}

TEST(DecoderChipTest, StatusIsReadWhileRegisterZeroBitZeroIsSet) {
  ChipOnWire c;
  c.chip.SetSignal(true, 7);
  ASSERT_TRUE(c.Write({8, 0, 0, 0, 'q'}));
  ASSERT_TRUE(c.Write({0, 0x01}));
  // A lone byte only moves the register pointer; the status must come back wherever that points.
  ASSERT_TRUE(c.Write({11}));
  const Bytes status = c.Read(1);
  EXPECT_EQ(status[0], c.chip.Status());
  EXPECT_EQ(status[0] & 1, 1);            // video
  EXPECT_EQ((status[0] & 0x7C) >> 2, 7);  // field counter
  ASSERT_TRUE(c.Write({0, 0x00}));
  EXPECT_EQ(c.ReadMemory(0, 0, 0, 1), (Bytes{'q'}));
}

TEST(DecoderChipTest, StatusNeverLooksLikeAMissingChip) {
  struct Case {
    bool video;
    uint64_t fields;
    bool packet;
  };
  // Fields 30, 31, 62 and 93 give counters 30, 0, 0 and 0. An unreduced 31 with video and teletext
  // would make 0xFF. The last row has a packet but no video, which must hold the teletext flag
  // down.
  const Case cases[] = {{false, 0, false}, {true, 0, false}, {true, 30, true},
                        {true, 31, true},  {true, 62, true}, {true, 1'000'000'000, true},
                        {false, 93, true}};
  for (const Case& tc : cases) {
    DecoderChip chip;
    chip.SetSignal(tc.video, tc.fields);
    if (tc.packet) {
      broadcast::Packet p{};
      p[0] = 0x02;  // magazine 1, row 0 address bytes
      p[1] = 0x15;
      chip.Receive(p);
    }
    const uint8_t s = chip.Status();
    EXPECT_NE(s, 0x00) << tc.fields;
    EXPECT_NE(s, 0xFF) << tc.fields;
    EXPECT_EQ((s & 1) != 0, tc.video);
    EXPECT_EQ((s & 2) != 0, tc.video && tc.packet);
  }
}

TEST(DecoderChipTest, TeletextFlagDropsWhenPacketsStop) {
  DecoderChip chip;
  chip.SetSignal(true, 100);
  broadcast::Packet p{};
  p[0] = 0x02;
  p[1] = 0x15;
  chip.Receive(p);
  // The limit is inclusive: ten fields after the packet still count, eleven do not.
  chip.SetSignal(true, 100 + DecoderChip::kTeletextFields);
  EXPECT_TRUE(chip.Status() & 2);
  chip.SetSignal(true, 100 + DecoderChip::kTeletextFields + 1);
  EXPECT_FALSE(chip.Status() & 2);
  // A packet with an unreadable address is no teletext.
  p[0] = 0x01;  // two bits away from every code word
  ASSERT_TRUE(DecodeHamming84(p[0]).error);
  chip.Receive(p);
  EXPECT_FALSE(chip.Status() & 2);
}

TEST(DecoderChipTest, RevealBitIsRegisterSevenBitFive) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({7, 0x20}));
  EXPECT_TRUE(c.chip.reveal());
  ASSERT_TRUE(c.Write({7, 0x00}));
  EXPECT_FALSE(c.chip.reveal());
}

TEST(DecoderChipTest, RepeatedStartBeginsANewTransfer) {
  ChipOnWire c;
  ASSERT_TRUE(c.Write({8, 0, 2, 0, 'r'}));
  // Pointer write, then a START without STOP, then the read.
  c.master.Start();
  ASSERT_TRUE(c.master.WriteByte(0x22));
  ASSERT_TRUE(c.master.WriteByte(8));
  ASSERT_TRUE(c.master.WriteByte(0));
  ASSERT_TRUE(c.master.WriteByte(2));
  ASSERT_TRUE(c.master.WriteByte(0));
  // After 8, 0, 2, 0 the pointer stands at 11. If this START did not reopen the address phase,
  // 0x23 would be stored as data over the 'r'.
  c.master.Start();
  ASSERT_TRUE(c.master.WriteByte(0x23));
  EXPECT_EQ(c.master.ReadByte(true), 'r');
  c.master.Stop();
}

}  // namespace
}  // namespace board
