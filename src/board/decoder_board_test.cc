#include "board/decoder_board.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/test_signal.h"
#include "pc/machine.h"

namespace board {
namespace {

namespace ts = test_signal;

// Packets from memory, for a signal made up in the test.
class ListSource : public broadcast::PacketSource {
 public:
  explicit ListSource(std::vector<broadcast::Packet> packets) : packets_(std::move(packets)) {}
  bool Next(broadcast::Packet& packet) override {
    if (next_ >= packets_.size()) return false;
    packet = packets_[next_++];
    return true;
  }
  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  std::vector<broadcast::Packet> packets_;
  size_t next_ = 0;
};

std::string Clock(const DecoderChip& chip) {
  std::string text;
  for (int col = 32; col < 40; ++col) text += static_cast<char>(chip.memory(0)[0][col] & 0x7F);
  return text;
}

BoardPlacement Placement(const char* text) {
  BoardPlacement placement;
  std::string error;
  EXPECT_TRUE(ParseBoardPlacement(text, placement, error)) << error;
  return placement;
}

TEST(DecoderBoardTest, ChipTakesInTheSignalWhenItsPortsAreTouched) {
  pc::Machine machine(pc::MachineConfig{});
  DecoderBoard board(machine, Placement("lpt2"));
  std::vector<broadcast::Packet> packets;
  for (int s = 0; s < 60; ++s) {
    char clock[9];
    std::snprintf(clock, sizeof clock, "12:00:%02d", s);
    packets.push_back(ts::Header(0x100, 0, {}, std::string(24, ' ') + clock));
  }
  board.transmitter().Tune(std::make_unique<ListSource>(packets), false, machine.NowMicros());
  machine.Delay(19);  // within the first field: its 16 packets are on the air
  EXPECT_EQ(Clock(board.chip()), std::string(8, ' ')) << "nothing taken in before an access";
  machine.In(0x278);
  // The last packet of the field carries second 15.
  EXPECT_EQ(Clock(board.chip()), "12:00:15");
  EXPECT_EQ(board.chip().Status() & 3, 3) << "video and teletext";
  machine.Delay(1000);
  machine.In(0x200);  // another device's port: the chip learns nothing
  EXPECT_EQ(Clock(board.chip()), "12:00:15");
  machine.Out(0x278, 0x01);
  EXPECT_EQ(Clock(board.chip()), "12:00:59");
}

TEST(DecoderBoardTest, AdapterSitsWhereTheSpecSays) {
  struct Case {
    const char* placement;
    uint16_t port;  // a port the adapter answers
    uint8_t idle;   // what it reads there with the bus idle
    uint8_t mask;
  };
  const Case cases[] = {
      {"lpt2", 0x278, 0x01, 0xFF},    {"lpt1", 0x37A, 0x0C, 0xFF},   {"lpt3", 0x3B1, 0x7F, 0xFF},
      {"elv:280", 0x280, 0x01, 0x01}, {"qz:2A0", 0x2A2, 0xFF, 0xFF}, {"port", 0x300, 0x00, 0x03},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.placement);
    pc::Machine machine(pc::MachineConfig{});
    {
      DecoderBoard board(machine, Placement(tc.placement));
      EXPECT_EQ(machine.In(tc.port) & tc.mask, tc.idle);
    }
    // Removed from the bus with the board; the printer port at 0x378 keeps
    // the machine's own printer, other ports read as empty.
    if (tc.port < 0x378 || tc.port > 0x37A) {
      EXPECT_EQ(machine.In(tc.port), 0xFF);
    }
  }
}

TEST(DecoderBoardTest, NoBoardLeavesThePortsEmpty) {
  pc::Machine machine(pc::MachineConfig{});
  DecoderBoard board(machine, Placement("none"));
  for (uint16_t port : {0x278, 0x279, 0x300, 0x301, 0x3B0}) EXPECT_EQ(machine.In(port), 0xFF);
}

}  // namespace
}  // namespace board
