// Feeds the chip arbitrary packets and bus traffic: whatever arrives, the chip
// must not crash, and its status must never look like a missing decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/decoder_chip.h"
#include "board/i2c_slave.h"
#include "board/i2c_wire.h"
#include "board/wire_master.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  board::I2cWire wire;
  board::DecoderChip chip;
  board::I2cSlave slave(wire, chip);
  board::WireMaster master(wire);
  uint64_t fields = 0;
  size_t i = 0;
  while (i < size) {
    const uint8_t op = data[i++];
    switch (op % 4) {
      case 0: {  // a packet
        broadcast::Packet packet{};
        for (size_t k = 0; k < packet.size() && i < size; ++k) packet[k] = data[i++];
        chip.Receive(packet);
        break;
      }
      case 1: {  // a write transfer of up to 15 bytes
        std::vector<uint8_t> bytes;
        for (int k = op >> 4; k > 0 && i < size; --k) bytes.push_back(data[i++]);
        master.Write(board::DecoderChip::kWriteAddress, bytes);
        break;
      }
      case 2: {  // a read transfer
        std::vector<uint8_t> bytes;
        master.Read(board::DecoderChip::kReadAddress, 1 + (op >> 4), bytes);
        break;
      }
      case 3:  // time passes
        fields += op >> 2;
        chip.SetSignal((op & 0x80) != 0, fields);
        break;
    }
    const uint8_t status = chip.Status();
    if (status == 0x00 || status == 0xFF) std::abort();
  }
  return 0;
}
