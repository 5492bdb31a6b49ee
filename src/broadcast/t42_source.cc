#include "broadcast/t42_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace broadcast {

std::unique_ptr<T42Source> T42Source::Open(const std::string& path, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = "cannot open T42 file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "T42 file " + path + " is not a regular file";
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open T42 file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  const auto size = static_cast<size_t>(st.st_size);
  const size_t count = size / kPacketSize;
  if (count == 0) {
    std::fclose(file);
    *error = size == 0 ? "T42 file " + path + " is empty"
                       : "T42 file " + path + " holds no whole packet (" + std::to_string(size) +
                             " bytes)";
    return nullptr;
  }
  std::string warning;
  if (const size_t rest = size % kPacketSize; rest != 0) {
    warning = "T42 file " + path + ": the last " + std::to_string(rest) +
              " bytes are not a whole packet and are ignored";
  }
  return std::unique_ptr<T42Source>(new T42Source(file, count, std::move(warning)));
}

T42Source::T42Source(std::FILE* file, size_t packet_count, std::string warning)
    : file_(file), packet_count_(packet_count), warning_(std::move(warning)) {}

T42Source::~T42Source() { std::fclose(file_); }

bool T42Source::Next(Packet& packet) {
  if (position_ >= packet_count_) return false;
  if (std::fread(packet.data(), 1, kPacketSize, file_) != kPacketSize) {
    // The file shrank under us: treat it as the end of the recording.
    position_ = packet_count_;
    return false;
  }
  ++position_;
  return true;
}

bool T42Source::Rewind() {
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  position_ = 0;
  return true;
}

}  // namespace broadcast
