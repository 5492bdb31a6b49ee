// The acquisition half of the decoder chip: page requests, and the capture of
// requested pages from the packet stream into the page memories.
//
// A matching header starts a capture: header text into row 0 columns 8..39
// (columns 0..7 belong to the program), rows 1..23 cleared on the first
// capture after a request, whenever the header says "erase", and whenever
// the page or subpage is another than the memory held before, so a row the
// page does not send is blank, never one of another page. Rows of that
// magazine follow until the page ends (next header of the magazine, or any
// header in serial mode); only then is row 25 rewritten, so whoever polls row
// 25 never sees half a page.
#pragma once

#include <array>
#include <cstdint>

#include "board/page_memory.h"
#include "broadcast/packet.h"

namespace board {

class PageCapture {
 public:
  static constexpr int kRequestBytes = 7;

  PageCapture(PageMemories& memories, const Registers& registers)
      : memories_(memories), registers_(registers) {}

  // A byte of a page request (column 0 magazine, 1 tens, 2 units, 3..6 the
  // subcode digits S4, S3, S2, S1). A new request drops any capture still
  // running in that memory.
  void WriteRequest(int memory, int column, uint8_t value);

  // Takes in one packet. Returns false when its address was unreadable.
  bool Receive(const broadcast::Packet& packet);

 private:
  struct Header {
    int magazine;                    // 0..7, 0 = magazine 8
    std::array<uint8_t, 8> nibbles;  // decoded bytes 2..9
    std::array<bool, 8> errors;
    bool serial() const { return !errors[7] && (nibbles[7] & 1); }
    bool erase() const { return !errors[3] && (nibbles[3] & 8); }
    bool time_filler() const {
      return !errors[0] && !errors[1] && nibbles[0] == 0xF && nibbles[1] == 0xF;
    }
  };

  struct Request {
    std::array<uint8_t, kRequestBytes> bytes{};
    bool written = false;  // a request has been made since power-up
    bool fresh = false;    // no capture since the request: clear at capture
    bool held = false;     // a capture-once request has had its capture
  };

  struct Capture {
    bool active = false;
    int magazine = 0;
    Header header{};  // kept after the capture has ended
    bool ever = false;
  };

  // Whether `header` names the page and subcode of the memory's last
  // capture.
  static bool SamePage(const Capture& last, const Header& header);

  void OnHeader(const Header& header, const broadcast::Packet& packet);
  void OnRow(int magazine, int row, const broadcast::Packet& packet);
  bool Matches(const Request& request, const Header& header) const;
  void EndCapture(int memory);
  void UpdateClock(const Header& header, const broadcast::Packet& packet);
  // Stores packet bytes [from, from + count) at row/column of a memory,
  // following the parity mode.
  void Store(int memory, int row, int column, const broadcast::Packet& packet, int from, int count);

  PageMemories& memories_;
  const Registers& registers_;
  std::array<Request, kPageMemories> requests_{};
  std::array<Capture, kPageMemories> captures_{};
};

}  // namespace board
