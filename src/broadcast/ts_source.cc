#include "broadcast/ts_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace broadcast {
namespace {

constexpr int kTsSize = 188;
constexpr uint8_t kSync = 0x47;
// Enough of the file to find the tables and the first teletext PES.
constexpr size_t kProbeBytes = 4 << 20;

uint8_t Reverse(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The stride at which sync bytes repeat from the start of `data`, or 0.
int DetectStride(const std::vector<uint8_t>& data) {
  for (int stride : {188, 192, 204}) {
    // A time-stamp prefix puts the sync byte 4 bytes in.
    const size_t first = stride == 192 ? 4 : 0;
    int good = 0, checked = 0;
    for (size_t at = first; at < data.size() && checked < 16; at += stride, ++checked) {
      good += data[at] == kSync;
    }
    if (checked >= 2 && good == checked) return stride;
  }
  return 0;
}

struct TsPacket {
  int pid;
  bool start;  // payload unit start
  const uint8_t* payload;
  size_t size;
};

// Decodes the transport packet at `p` (188 bytes); false if it has no
// payload or is malformed.
bool ParseTs(const uint8_t* p, TsPacket* out) {
  if (p[0] != kSync || (p[1] & 0x80) != 0) return false;  // lost sync / transport error
  out->pid = (p[1] & 0x1F) << 8 | p[2];
  out->start = (p[1] & 0x40) != 0;
  const int control = (p[3] >> 4) & 3;
  size_t offset = 4;
  if (control == 2 || control == 0) return false;  // no payload
  if (control == 3) offset += 1 + p[4];
  if (offset >= kTsSize) return false;
  out->payload = p + offset;
  out->size = kTsSize - offset;
  return true;
}

// A PSI section at the start of a payload (pointer field skipped); returns
// its body and length, or false.
bool Section(const TsPacket& ts, const uint8_t** body, size_t* length, uint8_t* table_id) {
  if (!ts.start || ts.size < 1) return false;
  const size_t pointer = ts.payload[0];
  if (1 + pointer + 3 > ts.size) return false;
  const uint8_t* s = ts.payload + 1 + pointer;
  *table_id = s[0];
  const size_t section_length = (s[1] & 0x0F) << 8 | s[2];
  const size_t available = ts.size - 1 - pointer;
  if (3 + section_length > available || section_length < 9) return false;
  *body = s;
  *length = 3 + section_length;
  return true;
}

// Finds the teletext PID in the first part of the file, from PAT and PMT,
// or from the PES data itself.
int FindTeletextPid(const std::vector<uint8_t>& data, int stride) {
  const size_t first = stride == 192 ? 4 : 0;
  std::vector<int> pmt_pids;
  int pes_guess = -1;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t at = first; at + kTsSize <= data.size(); at += stride) {
      TsPacket ts;
      if (!ParseTs(&data[at], &ts)) continue;
      const uint8_t* s;
      size_t len;
      uint8_t table;
      if (pass == 0) {
        if (ts.pid == 0 && Section(ts, &s, &len, &table) && table == 0x00) {
          // Program entries between the 8-byte header and the CRC.
          for (size_t i = 8; i + 4 <= len - 4; i += 4) {
            const int program = s[i] << 8 | s[i + 1];
            if (program != 0) pmt_pids.push_back((s[i + 2] & 0x1F) << 8 | s[i + 3]);
          }
        }
        if (pes_guess < 0 && ts.start && ts.size > 46 && ts.payload[0] == 0 && ts.payload[1] == 0 &&
            ts.payload[2] == 1 && ts.payload[3] == 0xBD) {
          const size_t data_at = 9 + ts.payload[8];
          if (data_at < ts.size && ts.payload[data_at] >= 0x10 && ts.payload[data_at] <= 0x1F) {
            pes_guess = ts.pid;
          }
        }
        continue;
      }
      // Second pass: the programme maps.
      bool is_pmt = false;
      for (int p : pmt_pids) is_pmt |= p == ts.pid;
      if (!is_pmt || !Section(ts, &s, &len, &table) || table != 0x02) continue;
      const size_t program_info = (s[10] & 0x0F) << 8 | s[11];
      size_t i = 12 + program_info;
      while (i + 5 <= len - 4) {
        const int stream_type = s[i];
        const int pid = (s[i + 1] & 0x1F) << 8 | s[i + 2];
        const size_t info = (s[i + 3] & 0x0F) << 8 | s[i + 4];
        for (size_t d = i + 5; d + 2 <= i + 5 + info && d + 2 <= len;) {
          const uint8_t tag = s[d];
          if (stream_type == 0x06 && (tag == 0x56 || tag == 0x46 || tag == 0x45)) return pid;
          d += 2 + s[d + 1];
        }
        i += 5 + info;
      }
    }
  }
  return pes_guess;
}

}  // namespace

void SplitTsSignal(const std::string& signal, std::string* path, int* pid) {
  *path = signal;
  *pid = -1;
  const size_t colon = signal.rfind(':');
  if (colon == std::string::npos || colon + 1 == signal.size()) return;
  const std::string tail = signal.substr(colon + 1);
  if (tail.size() > 4 || tail.find_first_not_of("0123456789") != std::string::npos) return;
  *path = signal.substr(0, colon);
  *pid = std::stoi(tail);
}

void ExtractTeletextPes(const uint8_t* pes, size_t size, std::deque<Packet>* out) {
  if (size < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xBD) return;
  // The declared length bounds the data when it is given (0 = unbounded).
  const size_t declared = pes[4] << 8 | pes[5];
  if (declared != 0 && declared + 6 < size) size = declared + 6;
  size_t i = 9 + pes[8];
  if (i >= size) return;
  const uint8_t data_identifier = pes[i++];
  const bool ebu = data_identifier >= 0x10 && data_identifier <= 0x1F;
  const bool vbi = data_identifier >= 0x99 && data_identifier <= 0x9B;
  if (!ebu && !vbi) return;
  while (i + 2 <= size) {
    const uint8_t id = pes[i];
    const size_t length = pes[i + 1];
    // Some encoders pad with 0xFF bytes to the end of the packet.
    if (id == 0xFF && length == 0xFF) break;
    if (i + 2 + length > size) break;
    const uint8_t* field = pes + i + 2;
    if ((id == 0x02 || id == 0x03 || id == 0xC0) && length == 0x2C && field[1] == 0xE4) {
      Packet p;
      for (int k = 0; k < 42; ++k) p[k] = Reverse(field[2 + k]);
      out->push_back(p);
    }
    i += 2 + length;
  }
}

std::unique_ptr<TsSource> TsSource::Open(const std::string& path, int pid, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open transport stream " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    *error = "transport stream " + path + " is not a regular file";
    return nullptr;
  }
  std::vector<uint8_t> probe(kProbeBytes);
  probe.resize(std::fread(probe.data(), 1, probe.size(), file));
  const int stride = DetectStride(probe);
  if (stride == 0) {
    std::fclose(file);
    *error = probe.empty() ? "transport stream " + path + " is empty"
                           : path + " is not an MPEG transport stream (no sync bytes)";
    return nullptr;
  }
  if (pid < 0) pid = FindTeletextPid(probe, stride);
  if (pid < 0 || pid > 0x1FFF) {
    std::fclose(file);
    *error = "no teletext stream found in " + path;
    return nullptr;
  }
  std::rewind(file);
  return std::unique_ptr<TsSource>(new TsSource(file, stride, pid));
}

TsSource::TsSource(std::FILE* file, int stride, int pid)
    : file_(file), stride_(stride), pid_(pid) {}

TsSource::~TsSource() { std::fclose(file_); }

void TsSource::FinishPes() {
  if (in_pes_) ExtractTeletextPes(pes_.data(), pes_.size(), &lines_);
  pes_.clear();
  in_pes_ = false;
}

bool TsSource::Fill() {
  std::vector<uint8_t> buffer(static_cast<size_t>(stride_));
  const size_t sync_at = stride_ == 192 ? 4 : 0;
  while (lines_.empty() && !at_end_) {
    if (std::fread(buffer.data(), 1, buffer.size(), file_) != buffer.size()) {
      at_end_ = true;
      FinishPes();
      break;
    }
    TsPacket ts;
    if (!ParseTs(buffer.data() + sync_at, &ts) || ts.pid != pid_) continue;
    if (ts.start) {
      FinishPes();
      in_pes_ = true;
    }
    if (in_pes_) pes_.insert(pes_.end(), ts.payload, ts.payload + ts.size);
  }
  return !lines_.empty();
}

bool TsSource::Next(Packet& packet) {
  if (lines_.empty() && !Fill()) return false;
  packet = lines_.front();
  lines_.pop_front();
  return true;
}

bool TsSource::Rewind() {
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  lines_.clear();
  pes_.clear();
  in_pes_ = false;
  at_end_ = false;
  return true;
}

}  // namespace broadcast
