// Teletext from a DVB transport stream file: the PES packets of one teletext
// PID (private stream 1, EBU data units), their lines turned back into T42
// packets. Streams that cannot rewind (pipes, FIFOs, the network) are live
// sources of their own (see stream_source.h); both share TsDemux.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "broadcast/packet.h"
#include "broadcast/ts_demux.h"

namespace broadcast {

class TsSource : public PacketSource {
 public:
  // Opens the regular file `path` and reads teletext from `pid`, or, with
  // pid < 0, from the first teletext stream the programme map tables
  // announce (or the first PID carrying teletext PES data when the tables
  // are missing). On failure returns null and sets `error`.
  static std::unique_ptr<TsSource> Open(const std::string& path, int pid, std::string* error);
  ~TsSource() override;

  bool Next(Packet& packet) override;
  bool Rewind() override;

  int pid() const { return pid_; }
  // Bytes from one sync byte to the next: 188, or 192 / 204 with extra bytes.
  int stride() const { return stride_; }
  // Bytes passed over so far to regain sync after a cut or a glitch.
  uint64_t skipped_bytes() const { return demux_.skipped_bytes(); }
  // Empty, or a note about damage found near the start of the file.
  const std::string& warning() const { return warning_; }

 private:
  TsSource(std::FILE* file, int stride, int pid, std::string warning);
  // Reads until at least one line is queued; false at the end of the file.
  bool Fill();

  std::FILE* file_;
  int stride_;
  int pid_;
  std::string warning_;
  TsDemux demux_;
  bool at_end_ = false;
};

// Splits "FILE[:PID]" (the part after "ts:"); pid is -1 when not given.
// False with a message for a PID beyond 8191.
bool SplitTsSignal(const std::string& signal, std::string* path, int* pid, std::string* error);

}  // namespace broadcast
