// The decoder board attached to a PC: the chip on its two-wire bus, the port
// adapter that connects the bus to the PC, and the transmitter whose signal
// the chip receives. Every access to the adapter's ports first hands the chip
// all packets sent up to the machine's current time, and the field count; in
// between packets and fields that is one compare (see SignalSync).
#pragma once

#include <memory>

#include "board/board_placement.h"
#include "board/decoder_chip.h"
#include "board/i2c_slave.h"
#include "board/i2c_wire.h"
#include "board/port_adapters.h"
#include "board/signal_sync.h"
#include "broadcast/transmitter.h"
#include "pc/idle.h"
#include "pc/machine.h"

namespace board {

class DecoderBoard : private SignalSync, private pc::IdleWatch {
 public:
  // Attaches the adapter named by `placement` to the machine's port bus.
  DecoderBoard(pc::Machine& machine, const BoardPlacement& placement);
  ~DecoderBoard();
  DecoderBoard(const DecoderBoard&) = delete;
  DecoderBoard& operator=(const DecoderBoard&) = delete;

  broadcast::Transmitter& transmitter() { return transmitter_; }
  DecoderChip& chip() { return chip_; }
  const BoardPlacement& placement() const { return spec_; }
  // News for an idle program: page memory bytes and the video and teletext
  // bits of the status (not its field counter, which runs on its own).
  pc::IdleWatch& idle_watch() { return *this; }

 private:
  void CatchUp(uint64_t now_micros) override;
  void BeginIdle() override;
  uint64_t NextChangeMicros() const override { return transmitter_.quiet_until_micros(); }
  bool ChangedSinceIdle(uint64_t now_micros) override;

  pc::Machine& machine_;
  BoardPlacement spec_;
  broadcast::Transmitter transmitter_;
  I2cWire wire_;
  DecoderChip chip_;
  I2cSlave slave_;
  std::unique_ptr<LineAdapter> adapter_;
  std::function<void(const broadcast::Packet&)> sink_;
  PageMemories idle_memories_{};
  uint8_t idle_status_ = 0;
};

}  // namespace board
