#include "board/decoder_board.h"

namespace board {

DecoderBoard::DecoderBoard(pc::Machine& machine, const BoardSpec& spec)
    : machine_(machine), spec_(spec), slave_(wire_, chip_) {
  sink_ = [this](const broadcast::Packet& packet) { chip_.Receive(packet); };
  switch (spec.kind) {
    case BoardSpec::Kind::kNone:
      break;
    case BoardSpec::Kind::kPrinterPort:
      adapter_ = std::make_unique<PrinterPortAdapter>(wire_, spec.base);
      break;
    case BoardSpec::Kind::kElv:
      adapter_ = std::make_unique<ElvCard>(wire_, spec.base);
      break;
    case BoardSpec::Kind::kQz:
      adapter_ = std::make_unique<QzCard>(wire_, spec.base);
      break;
    case BoardSpec::Kind::kPortLines:
      adapter_ = std::make_unique<PortLinesAdapter>(wire_, spec.lines);
      break;
  }
  if (adapter_) {
    adapter_->SetTouchHook([this] { Touch(); });
    adapter_->Attach(machine_.ports());
  }
}

DecoderBoard::~DecoderBoard() {
  if (adapter_) machine_.ports().Release(adapter_.get());
}

void DecoderBoard::Touch() {
  const uint64_t now = machine_.NowMicros();
  const uint64_t fields = transmitter_.FieldCount(now);
  chip_.SetSignal(transmitter_.VideoPresent(), fields);
  if (!transmitter_.PacketDue(now)) return;
  transmitter_.Deliver(now, sink_);
  // The signal may have ended inside the packets just taken.
  chip_.SetSignal(transmitter_.VideoPresent(), fields);
}

}  // namespace board
