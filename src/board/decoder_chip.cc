/*
 * Turns bus bytes into register and page memory changes, and the received signal into a status
 * byte. Select and Stop both reset the pointer flag, so the first byte of a write names a register
 * and later ones go through WriteRegister. Registers 8, 9 and 10 form one cursor shared by memory
 * reads and register 11 writes, so either moves the place where the other goes on. SetSignal must
 * come before Receive, which stamps packets with the current field count.
 */
#include "board/decoder_chip.h"

namespace board {

DecoderChip::DecoderChip() : capture_(memories_, registers_) {
  // Power-up memory content is undefined on real chips; spaces look tidy and
  // carry the "still searching" mark in the control row.
  for (PageMemory& memory : memories_) {
    for (MemoryRow& row : memory) row.fill(0x20);
  }
}

bool DecoderChip::Select(uint8_t address_byte) {
  pointer_set_ = false;
  return address_byte == kWriteAddress || address_byte == kReadAddress;
}

bool DecoderChip::Write(uint8_t value) {
  if (!pointer_set_) {
    pointer_ = value;
    pointer_set_ = true;
    return true;
  }
  WriteRegister(pointer_, value);
  // Since 3 and 11 hold the pointer, a write that starts at register 0 gets no further than 3, and
  // one that starts at 8 ends up filling memory through 11.
  if (pointer_ != 3 && pointer_ != 11) ++pointer_;
  return true;
}

uint8_t DecoderChip::Read() {
  // Status reads leave the memory cursor where it is.
  if (registers_[0] & kR0StatusRead) return Status();
  const int memory = registers_[8] & 7;
  const uint8_t value = memories_[memory][registers_[9]][registers_[10]];
  AdvanceCursor();
  return value;
}

void DecoderChip::Stop() { pointer_set_ = false; }

void DecoderChip::WriteRegister(uint8_t reg, uint8_t value) {
  switch (reg) {
    // A value of 0x23 selects memory 2 and request column 3.
    case 2:
      registers_[2] = value;
      request_memory_ = (value >> 4) & 7;
      request_column_ = value & 7;
      break;
    case 3:
      registers_[3] = value;
      capture_.WriteRequest(request_memory_, request_column_, value);
      if (request_column_ < PageCapture::kRequestBytes) ++request_column_;
      break;
    case 8:
      registers_[8] = value & 7;
      if (value & kR8Clear) {
        for (MemoryRow& row : memories_[value & 7]) row.fill(0x20);
      }
      break;
    case 9:
      // The remainder keeps the row a valid index for the reads and writes that follow.
      registers_[9] = static_cast<uint8_t>(value % kMemoryRows);
      break;
    case 10:
      registers_[10] = static_cast<uint8_t>(value % kMemoryColumns);
      break;
    case 11:
      memories_[registers_[8] & 7][registers_[9]][registers_[10]] = value;
      AdvanceCursor();
      break;
    default:
      // Registers past 11 do not exist; the chip takes the byte and drops it.
      if (reg < kRegisters) registers_[reg] = value;
      break;
  }
}

void DecoderChip::AdvanceCursor() {
  if (++registers_[10] < kMemoryColumns) return;
  registers_[10] = 0;
  if (++registers_[9] >= kMemoryRows) registers_[9] = 0;
}

void DecoderChip::SetSignal(bool video_present, uint64_t field_count) {
  video_ = video_present;
  fields_ = field_count;
}

void DecoderChip::Receive(const broadcast::Packet& packet) {
  if (capture_.Receive(packet)) {
    packet_seen_ = true;
    last_packet_field_ = fields_;
  }
}

uint8_t DecoderChip::Status() const {
  // A packet taken at field 100 keeps the flag up through field 110; at 111 it drops.
  const bool teletext = video_ && packet_seen_ && fields_ - last_packet_field_ <= kTeletextFields;
  // The counter runs 0..30 so that bits 0..6 are never all set.
  const uint8_t counter = static_cast<uint8_t>(fields_ % 31);
  // The extremes are 0x80 and, with counter 30 and both flags, 0x80 + 0x78 + 3 = 0xFB.
  return static_cast<uint8_t>(0x80 | counter << 2 | (teletext ? 2 : 0) | (video_ ? 1 : 0));
}

}  // namespace board
