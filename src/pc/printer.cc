#include "pc/printer.h"

#include <utility>

namespace pc {

Printer::Printer(std::string target) : target_(std::move(target)) {}

Printer::~Printer() {
  if (!out_) return;
  if (is_pipe_)
    pclose(out_);
  else
    std::fclose(out_);
}

uint8_t Printer::In(uint16_t port) {
  switch (port - kBase) {
    case 0:
      return data_;
    case 1:
      return status_;
    case 2:
      return static_cast<uint8_t>(control_ | 0xE0);
    default:
      return 0xFF;
  }
}

void Printer::Out(uint16_t port, uint8_t value) {
  switch (port - kBase) {
    case 0:
      data_ = value;
      break;
    case 2: {
      // Control bit 0 drives the strobe line (inverted): the printer takes
      // the latched byte when the strobe is asserted.
      bool strobe_was = control_ & 0x01;
      control_ = value;
      if (!strobe_was && (value & 0x01)) Write(&data_, 1);
      break;
    }
    default:
      break;
  }
}

bool Printer::EnsureOpen() {
  if (out_) return true;
  if (failed_ || target_.empty()) return false;
  if (target_[0] == '|') {
    out_ = popen(target_.c_str() + 1, "w");
    is_pipe_ = true;
  } else {
    out_ = std::fopen(target_.c_str(), "ab");
    is_pipe_ = false;
  }
  if (!out_) failed_ = true;
  return out_ != nullptr;
}

bool Printer::Write(const void* data, size_t size) {
  if (size == 0) return true;
  if (!EnsureOpen()) return false;
  size_t n = std::fwrite(data, 1, size, out_);
  bytes_printed_ += n;
  if (n != size) return false;
  // Keep the spool file complete on disk: the run may end at any moment.
  if (!is_pipe_) std::fflush(out_);
  return true;
}

void Printer::Flush() {
  if (!out_) return;
  if (is_pipe_) {
    pclose(out_);
    out_ = nullptr;
  } else {
    std::fflush(out_);
  }
}

}  // namespace pc
