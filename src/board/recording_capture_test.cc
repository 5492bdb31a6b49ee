// A real broadcast through the chip: the BTT of a recorded service must land
// in a page memory exactly as it was transmitted.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/chip_test_fixture.h"
#include "broadcast/hamming.h"
#include "broadcast/packet_format.h"
#include "broadcast/t42_source.h"

namespace board {
namespace {

using broadcast::Packet;

std::vector<Packet> LoadRecording(const std::string& path) {
  std::string error;
  auto source = broadcast::T42Source::Open(path, &error);
  EXPECT_NE(source, nullptr) << error;
  std::vector<Packet> packets;
  Packet p;
  while (source && source->Next(p)) packets.push_back(p);
  return packets;
}

// The transmission of page `page` of magazine `magazine` as found in the
// packets: its header and the display rows that follow it up to the next
// header that ends it.
struct Transmission {
  Packet header;
  std::vector<std::optional<Packet>> rows = std::vector<std::optional<Packet>>(24);
};

std::optional<Transmission> FindPage(const std::vector<Packet>& packets, int magazine, int page) {
  std::optional<Transmission> found;
  for (size_t i = 0; i < packets.size(); ++i) {
    int mag = 0, row = 0;
    if (!broadcast::DecodeAddress(packets[i], &mag, &row)) continue;
    broadcast::PageHeader h;
    if (row == 0) {
      if (found) {
        // Serial transmission: any header ends the page; else only our own.
        if (!broadcast::DecodeHeader(packets[i], &h) || (h.control & broadcast::kMagazineSerial) ||
            mag == magazine) {
          return found;
        }
      } else if (mag == magazine && broadcast::DecodeHeader(packets[i], &h) && h.page == page) {
        found.emplace();
        found->header = packets[i];
      }
    } else if (found && mag == magazine && row <= 23) {
      found->rows[row] = packets[i];
    }
  }
  return std::nullopt;  // never completed within the recording
}

TEST(RecordingCaptureTest, BttArrivesByteForByte) {
  const auto packets =
      LoadRecording(std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo-pid576.t42");
  ASSERT_FALSE(packets.empty());
  const auto btt = FindPage(packets, 1, 0xF0);
  ASSERT_TRUE(btt.has_value()) << "the recording carries a complete 1F0";

  ChipOnWire c;
  ASSERT_TRUE(c.Write({0, 0x00, 0x44}));
  c.Request(3, {0x19, 0x1F, 0x10, 0, 0, 0, 0});
  c.Mark(3);
  // Looped, as a recording is played: the page may be cut at the first end.
  bool arrived = false;
  for (int pass = 0; pass < 3 && !arrived; ++pass) {
    for (const Packet& p : packets) {
      c.chip.Receive(p);
      if (!c.Marked(3)) {
        arrived = true;
        break;
      }
    }
  }
  ASSERT_TRUE(arrived);

  const PageMemory& memory = c.chip.memory(3);
  for (int col = 8; col < 40; ++col) {
    EXPECT_EQ(memory[0][col], btt->header[2 + col]) << "header column " << col;
  }
  for (int row = 1; row <= 23; ++row) {
    for (int col = 0; col < 40; ++col) {
      const uint8_t expected = btt->rows[row] ? (*btt->rows[row])[2 + col] : 0x20;
      ASSERT_EQ(memory[row][col], expected) << "row " << row << " column " << col;
    }
  }
  for (int col = 0; col < 8; ++col) {
    const int nibble = broadcast::Hamming84Decode(btt->header[2 + col]);
    ASSERT_NE(nibble, broadcast::kHammingUncorrectable);
    EXPECT_EQ(memory[25][col], nibble) << "control column " << col;
  }
  EXPECT_EQ(memory[25][8], 1);
  EXPECT_EQ(memory[25][9], 0);
}

}  // namespace
}  // namespace board
