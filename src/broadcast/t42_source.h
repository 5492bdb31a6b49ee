// Reads a recording of plain T42 packets (42 bytes each, no framing).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "broadcast/packet.h"

namespace broadcast {

class T42Source : public PacketSource {
 public:
  static constexpr size_t kPacketSize = 42;

  // Opens `path`. On failure (missing or unreadable file, empty file, no
  // whole packet) returns null and sets `error` to a message naming the file.
  // Trailing bytes that do not make a whole packet are ignored; `warning()`
  // then says so.
  static std::unique_ptr<T42Source> Open(const std::string& path, std::string* error);
  ~T42Source() override;

  bool Next(Packet& packet) override;
  bool Rewind() override;

  // Whole packets in the file.
  size_t packet_count() const { return packet_count_; }
  // Empty, or a note about ignored trailing bytes.
  const std::string& warning() const { return warning_; }

 private:
  T42Source(std::FILE* file, size_t packet_count, std::string warning);

  std::FILE* file_;
  size_t packet_count_;
  size_t position_ = 0;
  std::string warning_;
};

}  // namespace broadcast
