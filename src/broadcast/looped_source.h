// A recording that starts again when it ends, for measurements that run
// longer than the file.
#pragma once

#include <memory>
#include <utility>

#include "broadcast/packet.h"

namespace broadcast {

class LoopedSource : public PacketSource {
 public:
  explicit LoopedSource(std::unique_ptr<PacketSource> source) : source_(std::move(source)) {}
  bool Next(Packet& packet) override {
    if (source_->Next(packet)) return true;
    return source_->Rewind() && source_->Next(packet);
  }
  bool Rewind() override { return source_->Rewind(); }

 private:
  std::unique_ptr<PacketSource> source_;
};

}  // namespace broadcast
