/*
 * Joins transmitter, chip and the chosen port adapter into one device on the PC's port bus.
 * CatchUp moves the chip forward in time, bringing in the field count and the packets due by then.
 * The idle check calls it too once the signal's quiet time is over, then compares the chip with
 * the snapshot from BeginIdle, which therefore has to run first.
 */
#include "board/decoder_board.h"

namespace board {
namespace {

// Video and teletext present; the field counter above them runs on its own.
constexpr uint8_t kVisibleStatusBits = 0x03;

}  // namespace

// SignalSync is a base class and is initialised before the members, so its constructor is handed
// transmitter_ before that object is constructed and must not use it yet.
DecoderBoard::DecoderBoard(pc::Machine& machine, const BoardPlacement& placement)
    : SignalSync(machine.clock(), transmitter_),
      machine_(machine),
      spec_(placement),
      slave_(wire_, chip_) {
  sink_ = [this](const broadcast::Packet& packet) { chip_.Receive(packet); };
  switch (placement.kind) {
    case BoardPlacement::Kind::kNone:
      break;
    case BoardPlacement::Kind::kPrinterPort:
      adapter_ = std::make_unique<PrinterPortAdapter>(wire_, placement.base);
      break;
    case BoardPlacement::Kind::kElv:
      adapter_ = std::make_unique<ElvCard>(wire_, placement.base);
      break;
    case BoardPlacement::Kind::kQz:
      adapter_ = std::make_unique<QzCard>(wire_, placement.base);
      break;
    case BoardPlacement::Kind::kPortLines:
      adapter_ = std::make_unique<PortLinesAdapter>(wire_, placement.lines);
      break;
  }
  if (adapter_) {
    adapter_->SetSignalSync(this);
    adapter_->Attach(machine_.ports());
  }
}

DecoderBoard::~DecoderBoard() {
  // This runs before the members are destroyed, so the bus lets go of the adapter while it still
  // exists. The machine must outlive the board.
  if (adapter_) machine_.ports().Release(adapter_.get());
}

void DecoderBoard::CatchUp(uint64_t now_micros) {
  const uint64_t fields = transmitter_.FieldCount(now_micros);
  // The field count goes in before delivery because the chip stamps accepted packets with it; an
  // old count would make fresh teletext look stale.
  chip_.SetSignal(transmitter_.VideoPresent(), fields);
  if (transmitter_.PacketDue(now_micros)) {
    transmitter_.Deliver(now_micros, sink_);
    // The signal may have ended inside the packets just taken.
    chip_.SetSignal(transmitter_.VideoPresent(), fields);
  }
  transmitter_.MarkCaughtUp(now_micros);
}

void DecoderBoard::BeginIdle() {
  for (int n = 0; n < kPageMemories; ++n) idle_memories_[n] = chip_.memory(n);
  idle_status_ = chip_.Status() & kVisibleStatusBits;
}

bool DecoderBoard::ChangedSinceIdle(uint64_t now_micros) {
  if (now_micros >= transmitter_.quiet_until_micros()) CatchUp(now_micros);
  if ((chip_.Status() & kVisibleStatusBits) != idle_status_) return true;
  for (int n = 0; n < kPageMemories; ++n) {
    if (chip_.memory(n) != idle_memories_[n]) return true;
  }
  return false;
}

}  // namespace board
