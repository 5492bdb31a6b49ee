/*
 * Turns files of raw VBI samples into teletext packets with libzvbi, and packets back into such
 * files. Open hands out a source only once the file is known to hold a frame and the decoder has
 * accepted the layout. Next serves packets from a queue and decodes another frame when the queue
 * is empty; Rewind has to empty that queue as well as move the file. Reader and writer describe
 * the layout through the same FillSampling, so a file written with a format can be read with it.
 */
#include "broadcast/raw_vbi_source.h"

#include <libzvbi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace broadcast {
namespace {

// The teletext lines a 625-line field may carry.
constexpr int kLastTeletextLine[2] = {22, 335};
// The noise of a tape: up to the video bandwidth.
constexpr unsigned kNoiseMaxHz = 5'000'000;

void FillSampling(const RawVbiFormat& f, vbi_raw_decoder* rd) {
  rd->scanning = 625;
  rd->sampling_format = VBI_PIXFMT_YUV420;  // 8-bit luminance
  rd->sampling_rate = f.sampling_rate;
  rd->bytes_per_line = f.samples_per_line;
  rd->offset = f.offset;
  rd->start[0] = f.start[0];
  rd->start[1] = f.start[1];
  // With an odd number of lines the second field gets the extra one: 33 splits into 16 and 17.
  rd->count[0] = f.lines_per_frame / 2;
  rd->count[1] = f.lines_per_frame - f.lines_per_frame / 2;
  // The first field's lines are stored together ahead of the second's, not alternating with them.
  rd->interlaced = false;
  rd->synchronous = true;
}

bool ParseInt(const std::string& text, int low, int high, int* value) {
  // Digits only, so signs and spaces are refused. Nine of them reach at most 999,999,999, which
  // fits an int and keeps std::stol from throwing.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long v = std::stol(text);
  if (v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// libzvbi's raw decoder, set up for a layout; also the sampling parameters
// of its generator.
struct RawDecoder {
  vbi_raw_decoder rd;
  explicit RawDecoder(const RawVbiFormat& f) {
    vbi_raw_decoder_init(&rd);
    FillSampling(f, &rd);
  }
  ~RawDecoder() { vbi_raw_decoder_destroy(&rd); }
  // The destructor releases what libzvbi attached to rd, so a copy would release it twice.
  RawDecoder(const RawDecoder&) = delete;
  RawDecoder& operator=(const RawDecoder&) = delete;
};

}  // namespace

// Defined here so that the header needs only a forward declaration and not libzvbi.h.
struct RawVbiSource::Decoder : RawDecoder {
  using RawDecoder::RawDecoder;
};

// Items overwrite the fields of *f one by one: those not named keep their value, and the last of a
// repeated name wins. After a failure *f may be partly changed, so callers should drop it.
bool ParseRawVbiFormat(const std::string& text, RawVbiFormat* f, std::string* error) {
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    bool ok;
    if (name == "samples") {
      ok = ParseInt(value, 64, 8192, &f->samples_per_line);
    } else if (name == "lines") {
      ok = ParseInt(value, 2, 64, &f->lines_per_frame);
    } else if (name == "bits") {
      // The range lets 9 to 15 through, so the second test narrows it to the two supported widths.
      ok = ParseInt(value, 8, 16, &f->bits) && (f->bits == 8 || f->bits == 16);
    } else if (name == "rate") {
      ok = ParseInt(value, 1'000'000, 100'000'000, &f->sampling_rate);
    } else if (name == "offset") {
      ok = ParseInt(value, 0, 8192, &f->offset);
    } else if (name == "start") {
      // The two lines are joined by '+' because a comma already separates the items.
      const size_t comma = value.find('+');
      ok = comma != std::string::npos && ParseInt(value.substr(0, comma), 1, 313, &f->start[0]) &&
           ParseInt(value.substr(comma + 1), 314, 625, &f->start[1]);
    } else {
      *error = "unknown raw VBI format item \"" + item +
               "\" (use samples=, lines=, bits=, rate=, offset=, start=FIRST+SECOND)";
      return false;
    }
    if (!ok) {
      *error = "bad raw VBI format item \"" + item + "\"";
      return false;
    }
  }
  return true;
}

bool SplitRawVbiSignal(const std::string& signal, std::string* path, RawVbiFormat* format,
                       std::string* error) {
  *path = signal;
  // Only a last colon with a '=' somewhere after it starts a format, so "c:/tape.vbi" stays whole
  // and the format keeps the values it came with.
  const size_t colon = signal.rfind(':');
  if (colon == std::string::npos || signal.find('=', colon) == std::string::npos) return true;
  *path = signal.substr(0, colon);
  return ParseRawVbiFormat(signal.substr(colon + 1), format, error);
}

std::unique_ptr<RawVbiSource> RawVbiSource::Open(const std::string& path,
                                                 const RawVbiFormat& format, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open raw VBI file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) < format.BytesPerFrame()) {
    std::fclose(file);
    *error = "raw VBI file " + path + " holds not even one frame of " +
             std::to_string(format.BytesPerFrame()) + " bytes";
    return nullptr;
  }
  auto decoder = std::make_unique<Decoder>(format);
  // The call returns the services the decoder can handle with this sampling; without the teletext
  // bit no line would ever be sliced.
  if ((vbi_raw_decoder_add_services(&decoder->rd, VBI_SLICED_TELETEXT_B, 0) &
       VBI_SLICED_TELETEXT_B) == 0) {
    std::fclose(file);
    *error = "cannot slice teletext from raw VBI of this layout (" + path + ")";
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_unique. From here on the source owns the
  // file and closes it.
  return std::unique_ptr<RawVbiSource>(new RawVbiSource(file, format, std::move(decoder)));
}

RawVbiSource::RawVbiSource(std::FILE* file, const RawVbiFormat& format,
                           std::unique_ptr<Decoder> decoder)
    : file_(file), format_(format), decoder_(std::move(decoder)), frame_(format.BytesPerFrame()) {}

RawVbiSource::~RawVbiSource() { std::fclose(file_); }

bool RawVbiSource::Next(Packet& packet) {
  // One slot for each line of the frame, the most the decoder can return.
  std::vector<vbi_sliced> sliced(static_cast<size_t>(format_.lines_per_frame));
  // A frame may hold no teletext at all, so reading goes on until a packet turns up. An incomplete
  // last frame counts as the end.
  while (lines_.empty()) {
    if (std::fread(frame_.data(), 1, frame_.size(), file_) != frame_.size()) return false;
    // The decoder is set up for one byte a sample. The samples shrink in place because the byte
    // read, 2 * i + 1, is ahead of the one written: 34 12 (0x1234) becomes 12.
    if (format_.bits == 16) {
      // Little-endian samples: their high bytes make an 8-bit line.
      for (size_t i = 0; i < frame_.size() / 2; ++i) frame_[i] = frame_[2 * i + 1];
    }
    const int n = vbi_raw_decode(&decoder_->rd, frame_.data(), sliced.data());
    for (int i = 0; i < n; ++i) {
      if ((sliced[i].id & VBI_SLICED_TELETEXT_B) == 0) continue;
      Packet p;
      std::memcpy(p.data(), sliced[i].data, p.size());
      lines_.push_back(p);
    }
  }
  packet = lines_.front();
  lines_.pop_front();
  return true;
}

bool RawVbiSource::Rewind() {
  // Lines left from the old position would otherwise come out before the first packet.
  lines_.clear();
  return std::fseek(file_, 0, SEEK_SET) == 0;
}

bool WriteRawVbi(const std::vector<Packet>& packets, const RawVbiFormat& format, int per_field,
                 unsigned noise_amplitude, unsigned seed, const std::string& path,
                 std::string* error) {
  if (format.bits != 8) {
    *error = "raw VBI is written with 8-bit samples only";
    return false;
  }
  RawDecoder sampling(format);
  const int counts[2] = {sampling.rd.count[0], sampling.rd.count[1]};
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> frame(format.BytesPerFrame());
  std::vector<vbi_sliced> sliced;
  bool ok = true;
  // Each frame takes up to per_field packets for each field, and the last one may be part empty.
  // The seed grows by one a frame, so the noise differs between frames. per_field must be at least
  // 1, since only a placed packet moves the loop on.
  for (size_t next = 0; ok && next < packets.size(); ++seed) {
    sliced.clear();
    for (int field = 0; field < 2; ++field) {
      const int last = std::min(kLastTeletextLine[field], format.start[field] + counts[field] - 1);
      for (int line = format.start[field], used = 0;
           line <= last && used < per_field && next < packets.size(); ++line, ++used) {
        vbi_sliced s{};
        s.id = VBI_SLICED_TELETEXT_B;
        s.line = static_cast<uint32_t>(line);
        std::memcpy(s.data, packets[next++].data(), 42);
        sliced.push_back(s);
      }
    }
    ok = vbi_raw_vbi_image(frame.data(), frame.size(), &sampling.rd, 0, 0, false, sliced.data(),
                           static_cast<unsigned>(sliced.size()));
    if (ok && noise_amplitude > 0)
      ok = vbi_raw_add_noise(frame.data(), &sampling.rd, 0, kNoiseMaxHz, noise_amplitude, seed);
    if (!ok) *error = "libzvbi cannot generate raw VBI of this layout";
    if (ok && std::fwrite(frame.data(), 1, frame.size(), file) != frame.size()) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      ok = false;
    }
  }
  // Closing flushes buffered data, so a full disk may show only here. An earlier error keeps its
  // message.
  if (std::fclose(file) != 0 && ok) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace broadcast
