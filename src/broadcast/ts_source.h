// Teletext from a DVB transport stream: the PES packets of one teletext PID
// (private stream 1, EBU data units), their lines turned back into T42
// packets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "broadcast/packet.h"

namespace broadcast {

class TsSource : public PacketSource {
 public:
  // Opens `path` and reads teletext from `pid`, or, with pid < 0, from the
  // first teletext stream the programme map tables announce (or the first
  // PID carrying teletext PES data when the tables are missing). On failure
  // returns null and sets `error`.
  static std::unique_ptr<TsSource> Open(const std::string& path, int pid, std::string* error);
  ~TsSource() override;

  bool Next(Packet& packet) override;
  bool Rewind() override;

  int pid() const { return pid_; }
  // Bytes from one sync byte to the next: 188, or 192 / 204 with extra bytes.
  int stride() const { return stride_; }

 private:
  TsSource(std::FILE* file, int stride, int pid);
  // Reads transport packets until at least one line is queued; false at the
  // end of the file.
  bool Fill();
  void FinishPes();

  std::FILE* file_;
  int stride_;
  int pid_;
  std::vector<uint8_t> pes_;  // the PES being collected
  bool in_pes_ = false;
  bool at_end_ = false;
  std::deque<Packet> lines_;
};

// Splits "FILE[:PID]" (the part after "ts:"); pid is -1 when not given.
void SplitTsSignal(const std::string& signal, std::string* path, int* pid);

// Extracts the teletext lines of one PES packet (from its 00 00 01 start
// code on) and appends them as T42 packets.
void ExtractTeletextPes(const uint8_t* pes, size_t size, std::deque<Packet>* out);

}  // namespace broadcast
