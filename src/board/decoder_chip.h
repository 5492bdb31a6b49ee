// The teletext decoder chip as an I2C device at address bytes 0x22 (write)
// and 0x23 (read): twelve registers, eight page memories with a pointer that
// moves on by itself, the status byte, and the page capture.
//
// A write transfer's first byte selects register n; further bytes go to n,
// n + 1, ..., except that registers 3 (request data) and 11 (memory data)
// are ports on which the pointer stays. Reads return page memory bytes from
// the memory pointer (registers 8, 9, 10), or the status byte while bit 0 of
// register 0 is set.
#pragma once

#include <cstdint>

#include "board/i2c_slave.h"
#include "board/page_capture.h"
#include "board/page_memory.h"
#include "broadcast/packet.h"

namespace board {

class DecoderChip : public I2cSlave::Device {
 public:
  static constexpr uint8_t kWriteAddress = 0x22;
  static constexpr uint8_t kReadAddress = 0x23;
  // Teletext counts as present while a good packet came within this many
  // fields.
  static constexpr uint64_t kTeletextFields = 10;

  DecoderChip();

  // I2C device side.
  bool Select(uint8_t address_byte) override;
  bool Write(uint8_t value) override;
  uint8_t Read() override;
  void Stop() override;

  // Signal side: the state of the video signal and the fields sent so far,
  // then the packets of those fields.
  void SetSignal(bool video_present, uint64_t field_count);
  void Receive(const broadcast::Packet& packet);

  // Status byte: bit 0 video, bit 1 teletext, bits 2..6 a field counter, bit 7
  // set, so that it is never 0x00 or 0xFF while the chip has power.
  uint8_t Status() const;

  // For tests and the bench: direct views of the chip's insides.
  const PageMemory& memory(int n) const { return memories_[n]; }
  const Registers& registers() const { return registers_; }
  bool reveal() const { return (registers_[7] & kR7Reveal) != 0; }

 private:
  void WriteRegister(uint8_t reg, uint8_t value);
  void AdvanceCursor();

  Registers registers_{};
  PageMemories memories_{};
  PageCapture capture_;
  uint8_t pointer_ = 0;       // register the next written byte goes to
  bool pointer_set_ = false;  // the first byte of this write selected it
  int request_memory_ = 0;    // from register 2
  int request_column_ = 0;
  bool video_ = false;
  uint64_t fields_ = 0;
  bool packet_seen_ = false;
  uint64_t last_packet_field_ = 0;
};

}  // namespace board
