// Teletext out of a DVB transport stream as it comes, a chunk at a time:
// keeps packet sync (and finds it again after a cut or a glitch, counting
// what it skipped), learns the teletext PID from the programme tables unless
// it is given, and turns the PES packets of that PID back into T42 lines.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "broadcast/packet.h"

namespace broadcast {

class TsDemux {
 public:
  // `pid` < 0: the first teletext stream a programme map announces; failing
  // that, once one PID has carried a second's worth of teletext PES packets
  // (or at the end of the stream), that PID.
  explicit TsDemux(int pid = -1);

  void Feed(const uint8_t* data, size_t size);
  // The stream has ended: the bytes still held are used where they make a
  // packet, the PES being collected is finished.
  void Finish();

  // Lines found so far; the caller takes them from the front.
  std::deque<Packet>& lines() { return lines_; }

  // The teletext PID, or -1 while it is not known.
  int pid() const { return pid_; }
  // Bytes from one sync byte to the next (188, or 192 / 204 with extra
  // bytes); 0 until sync is found.
  int stride() const { return stride_; }
  bool ever_synced() const { return ever_synced_; }
  // Bytes passed over to regain sync after it was lost, and how often.
  uint64_t skipped_bytes() const { return skipped_bytes_; }
  uint64_t resyncs() const { return resyncs_; }
  // Transport packets taken.
  uint64_t packets() const { return packets_; }

 private:
  // Whether sync bytes stand at `at` and `kConfirm` strides after it (fewer
  // at the end of the stream); 0 = need more bytes, -1 = no.
  int Confirmed(size_t at, int stride) const;
  // Finds sync again from pos_ on; false when more bytes are needed.
  bool Resync();
  void TakePacket(const uint8_t* p);
  void LearnPid(int pid, bool start, const uint8_t* payload, size_t size);
  void ReplayPending();
  void FinishPes();

  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  bool finished_ = false;
  int stride_ = 0;
  bool ever_synced_ = false;
  uint64_t skipped_bytes_ = 0;
  uint64_t resyncs_ = 0;
  uint64_t packets_ = 0;

  int pid_;
  // Packets seen while the PID is being looked for, replayed once it is
  // known, so the lines before the programme map are not lost.
  std::vector<uint8_t> pending_;
  std::vector<int> pmt_pids_;
  int pes_guess_ = -1;
  int pes_guess_starts_ = 0;

  std::vector<uint8_t> pes_;
  bool in_pes_ = false;
  int continuity_ = -1;
  std::array<uint8_t, 188> last_packet_{};
  std::deque<Packet> lines_;
};

// Extracts the teletext lines of one PES packet (from its 00 00 01 start
// code on) and appends them as T42 packets.
void ExtractTeletextPes(const uint8_t* pes, size_t size, std::deque<Packet>* out);

}  // namespace broadcast
