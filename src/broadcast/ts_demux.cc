#include "broadcast/ts_demux.h"

#include <algorithm>

namespace broadcast {
namespace {

constexpr int kTsSize = 188;
constexpr uint8_t kSync = 0x47;
// Sync bytes that must follow a candidate before it counts as found again:
// a lone 0x47 in the payload is common, four in step are not.
constexpr int kConfirm = 3;
constexpr int kStrides[] = {188, 192, 204};
// Without programme tables, a PID is taken for teletext once it has started
// this many teletext PES packets (one a field: about a second).
constexpr int kGuessAfterPesStarts = 50;
// At most this much is held back while the PID is looked for (about a second
// of a whole multiplex).
constexpr size_t kMaxPendingBytes = 4 << 20;

uint8_t Reverse(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// A PSI section at the start of a payload (pointer field skipped); returns
// its body and length, or false.
bool Section(const uint8_t* payload, size_t size, const uint8_t** body, size_t* length,
             uint8_t* table_id) {
  if (size < 1) return false;
  const size_t pointer = payload[0];
  if (1 + pointer + 3 > size) return false;
  const uint8_t* s = payload + 1 + pointer;
  *table_id = s[0];
  const size_t section_length = (s[1] & 0x0F) << 8 | s[2];
  const size_t available = size - 1 - pointer;
  if (3 + section_length > available || section_length < 9) return false;
  *body = s;
  *length = 3 + section_length;
  return true;
}

// The teletext PID a programme map section announces, or -1.
int TeletextPidInPmt(const uint8_t* s, size_t len) {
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
  return -1;
}

bool IsTeletextPesStart(const uint8_t* payload, size_t size) {
  if (size <= 46 || payload[0] != 0 || payload[1] != 0 || payload[2] != 1 || payload[3] != 0xBD)
    return false;
  const size_t data_at = 9 + payload[8];
  return data_at < size && payload[data_at] >= 0x10 && payload[data_at] <= 0x1F;
}

}  // namespace

TsDemux::TsDemux(int pid) : pid_(pid) {}

int TsDemux::Confirmed(size_t at, int stride) const {
  if (buffer_[at] != kSync) return -1;
  if (at + kTsSize > buffer_.size()) return finished_ ? -1 : 0;
  for (int k = 1; k <= kConfirm; ++k) {
    const size_t next = at + static_cast<size_t>(k) * stride;
    if (next >= buffer_.size()) return finished_ ? 1 : 0;
    if (buffer_[next] != kSync) return -1;
  }
  return 1;
}

bool TsDemux::Resync() {
  for (size_t at = pos_; at < buffer_.size(); ++at) {
    bool wait = false;
    for (int stride : kStrides) {
      const int found = Confirmed(at, stride);
      if (found > 0) {
        if (ever_synced_) {
          skipped_bytes_ += at - pos_;
          ++resyncs_;
        }
        pos_ = at;
        stride_ = stride;
        ever_synced_ = true;
        return true;
      }
      wait |= found == 0;
    }
    if (wait) {
      if (ever_synced_) skipped_bytes_ += at - pos_;
      pos_ = at;
      return false;
    }
  }
  if (ever_synced_) skipped_bytes_ += buffer_.size() - pos_;
  pos_ = buffer_.size();
  return false;
}

void TsDemux::Feed(const uint8_t* data, size_t size) {
  buffer_.insert(buffer_.end(), data, data + size);
  for (;;) {
    if (stride_ == 0 && !Resync()) break;
    if (pos_ + kTsSize > buffer_.size()) break;
    const size_t next = pos_ + static_cast<size_t>(stride_);
    // The next sync byte confirms this packet whole; a packet cut short by a
    // gap shows here and is dropped.
    if (next >= buffer_.size() && !finished_) break;
    if (buffer_[pos_] == kSync && (next >= buffer_.size() || buffer_[next] == kSync)) {
      TakePacket(&buffer_[pos_]);
      pos_ = std::min(next, buffer_.size());
      continue;
    }
    stride_ = 0;
    ++pos_;
    ++skipped_bytes_;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
  pos_ = 0;
}

void TsDemux::Finish() {
  finished_ = true;
  Feed(nullptr, 0);
  if (ever_synced_) skipped_bytes_ += buffer_.size();
  buffer_.clear();
  if (pid_ < 0 && pes_guess_ >= 0) {
    pid_ = pes_guess_;
    ReplayPending();
  }
  FinishPes();
}

void TsDemux::TakePacket(const uint8_t* p) {
  ++packets_;
  if ((p[1] & 0x80) != 0) return;  // transport error
  const int pid = (p[1] & 0x1F) << 8 | p[2];
  const bool start = (p[1] & 0x40) != 0;
  const int control = (p[3] >> 4) & 3;
  if (control == 2 || control == 0) return;  // no payload
  size_t offset = 4;
  if (control == 3) offset += 1 + p[4];
  if (offset >= kTsSize) return;
  const uint8_t* payload = p + offset;
  const size_t size = kTsSize - offset;
  if (pid_ < 0) {
    if (pending_.size() + kTsSize <= kMaxPendingBytes)
      pending_.insert(pending_.end(), p, p + kTsSize);
    LearnPid(pid, start, payload, size);
    if (pid_ >= 0) ReplayPending();
    return;
  }
  if (pid != pid_) return;
  // A lost transport packet leaves a hole in the PES: its lines before the
  // hole are whole and taken, the rest of it is dropped rather than read out
  // of step.
  const int counter = p[3] & 0x0F;
  // A packet may be sent twice; it is the same packet then.
  if (counter == continuity_ && std::equal(p, p + kTsSize, last_packet_.begin())) return;
  const bool in_step = continuity_ < 0 || counter == ((continuity_ + 1) & 0x0F);
  continuity_ = counter;
  std::copy(p, p + kTsSize, last_packet_.begin());
  if (start) {
    FinishPes();
    in_pes_ = true;
  } else if (!in_step) {
    FinishPes();
  }
  if (!in_pes_) return;
  pes_.insert(pes_.end(), payload, payload + size);
  // A PES whose length is declared is done when it is whole: a live stream
  // shows its lines without waiting for the next one, and a stream that
  // breaks off after it loses nothing.
  const size_t declared = pes_.size() >= 6 ? (pes_[4] << 8 | pes_[5]) : 0;
  if (declared != 0 && pes_.size() >= declared + 6) FinishPes();
}

void TsDemux::LearnPid(int pid, bool start, const uint8_t* payload, size_t size) {
  if (!start) return;
  const uint8_t* s;
  size_t len;
  uint8_t table;
  if (pid == 0 && Section(payload, size, &s, &len, &table) && table == 0x00) {
    // Program entries between the 8-byte header and the CRC.
    for (size_t i = 8; i + 4 <= len - 4; i += 4) {
      const int program = s[i] << 8 | s[i + 1];
      const int pmt = (s[i + 2] & 0x1F) << 8 | s[i + 3];
      if (program != 0 && std::find(pmt_pids_.begin(), pmt_pids_.end(), pmt) == pmt_pids_.end())
        pmt_pids_.push_back(pmt);
    }
    return;
  }
  if (std::find(pmt_pids_.begin(), pmt_pids_.end(), pid) != pmt_pids_.end()) {
    if (Section(payload, size, &s, &len, &table) && table == 0x02) {
      const int teletext = TeletextPidInPmt(s, len);
      if (teletext >= 0) pid_ = teletext;
    }
    return;
  }
  if (IsTeletextPesStart(payload, size)) {
    if (pes_guess_ < 0) pes_guess_ = pid;
    if (pid == pes_guess_ && ++pes_guess_starts_ >= kGuessAfterPesStarts) pid_ = pid;
  }
}

void TsDemux::ReplayPending() {
  std::vector<uint8_t> pending;
  pending.swap(pending_);
  for (size_t at = 0; at + kTsSize <= pending.size(); at += kTsSize) {
    --packets_;  // counted when first seen
    TakePacket(&pending[at]);
  }
}

void TsDemux::FinishPes() {
  if (in_pes_) ExtractTeletextPes(pes_.data(), pes_.size(), &lines_);
  pes_.clear();
  in_pes_ = false;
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

}  // namespace broadcast
