// Raw VBI samples as tape archivists capture them: frame after frame, each
// line of the VBI as luminance samples. libzvbi's raw decoder slices the
// teletext lines out of them.
//
// "raw:FILE[:FORMAT]". The layout is the common capture-card one unless
// FORMAT, a comma-separated list of NAME=VALUE, says otherwise:
//   samples=2048   samples a line      rate=35468950   sampling rate in Hz
//   lines=32       lines a frame       start=7+320     first line of each field
//   bits=8         8 or 16 (little-endian) bits a sample
//   offset=244     samples from the line sync to the first sample
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "broadcast/packet.h"

namespace broadcast {

struct RawVbiFormat {
  int samples_per_line = 2048;
  int lines_per_frame = 32;  // both fields, the first field's lines first
  int bits = 8;
  int sampling_rate = 35'468'950;
  int start[2] = {7, 320};
  int offset = 244;

  size_t BytesPerFrame() const {
    return static_cast<size_t>(samples_per_line) * lines_per_frame * (bits / 8);
  }
};

// Parses FORMAT; false with a message.
bool ParseRawVbiFormat(const std::string& text, RawVbiFormat* format, std::string* error);
// Splits "FILE[:FORMAT]" (the part after "raw:"); false with a message.
bool SplitRawVbiSignal(const std::string& signal, std::string* path, RawVbiFormat* format,
                       std::string* error);

class RawVbiSource : public PacketSource {
 public:
  static std::unique_ptr<RawVbiSource> Open(const std::string& path, const RawVbiFormat& format,
                                            std::string* error);
  ~RawVbiSource() override;

  bool Next(Packet& packet) override;
  bool Rewind() override;

 private:
  struct Decoder;
  RawVbiSource(std::FILE* file, const RawVbiFormat& format, std::unique_ptr<Decoder> decoder);

  std::FILE* file_;
  RawVbiFormat format_;
  std::unique_ptr<Decoder> decoder_;
  std::vector<uint8_t> frame_;
  std::deque<Packet> lines_;
};

// Writes `packets` as raw VBI frames of `format` (8 bit), `per_field` lines
// in each field from its first line on, with noise of `noise_amplitude`
// (0: none) added, the way a capture card would have sampled them. For
// tests and for trying decoders. False with a message.
bool WriteRawVbi(const std::vector<Packet>& packets, const RawVbiFormat& format, int per_field,
                 unsigned noise_amplitude, unsigned seed, const std::string& path,
                 std::string* error);

}  // namespace broadcast
