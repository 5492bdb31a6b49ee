/*
 * Reads a transport stream file in 64 KiB chunks and hands out its teletext lines one at a time.
 * Opening runs a throwaway demultiplexer over the start of the file to settle the stride and the
 * PID, then rewinds, so that reading starts again at the first byte with a second demultiplexer
 * fixed to that PID. Next takes lines from the second one's queue and calls Fill when it is empty;
 * Fill reads on until a line appears or the file ends.
 */
#include "broadcast/ts_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace broadcast {
namespace {

// Enough of the file to find the tables and the first teletext PES.
constexpr size_t kProbeBytes = 4 << 20;
constexpr size_t kChunkBytes = 64 << 10;
constexpr int kMaxPid = 0x1FFF;

}  // namespace

bool SplitTsSignal(const std::string& signal, std::string* path, int* pid, std::string* error) {
  *path = signal;
  *pid = -1;
  // Only the last colon can start a PID: in "dir:x/a.ts" the tail "x/a.ts" is not all digits, so
  // the whole text stays the path.
  const size_t colon = signal.rfind(':');
  if (colon == std::string::npos || colon + 1 == signal.size()) return true;
  const std::string tail = signal.substr(colon + 1);
  if (tail.size() > 9 || tail.find_first_not_of("0123456789") != std::string::npos) return true;
  // At most nine digits get here, which fit even a 32-bit long, so the conversion cannot throw.
  const long value = std::stol(tail);
  if (value > kMaxPid) {
    *error = "PID " + tail + " is out of range (a PID is 0 to 8191)";
    return false;
  }
  *path = signal.substr(0, colon);
  *pid = static_cast<int>(value);
  return true;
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
  // A look at the start finds the packet size and the teletext PID.
  TsDemux probe(pid);
  std::vector<uint8_t> chunk(kChunkBytes);
  size_t probed = 0;
  // With a PID given, the probe runs to the first line, otherwise until a PID is known. A given
  // PID that yields no line within the limit is still accepted.
  while (probed < kProbeBytes && (pid < 0 ? probe.pid() < 0 : probe.lines().empty())) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (got == 0) break;
    probe.Feed(chunk.data(), got);
    probed += got;
  }
  if (probed < kProbeBytes && std::feof(file)) probe.Finish();
  if (!probe.ever_synced()) {
    std::fclose(file);
    *error = probed == 0 ? "transport stream " + path + " is empty"
                         : path + " is not an MPEG transport stream (no sync bytes)";
    return nullptr;
  }
  if (pid < 0 && probe.pid() < 0) probe.Finish();
  if (probe.pid() < 0) {
    std::fclose(file);
    *error = "no teletext stream found in " + path;
    return nullptr;
  }
  std::string warning;
  if (probe.skipped_bytes() > 0) {
    warning = path + ": " + std::to_string(probe.skipped_bytes()) +
              " bytes skipped to find the packet sync again";
  }
  std::rewind(file);
  return std::unique_ptr<TsSource>(new TsSource(file, probe.stride(), probe.pid(), warning));
}

TsSource::TsSource(std::FILE* file, int stride, int pid, std::string warning)
    : file_(file), stride_(stride), pid_(pid), warning_(std::move(warning)), demux_(pid) {}

TsSource::~TsSource() { std::fclose(file_); }

bool TsSource::Fill() {
  std::vector<uint8_t> chunk(kChunkBytes);
  while (demux_.lines().empty() && !at_end_) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), file_);
    if (got == 0) {
      at_end_ = true;
      // Finishing can release the lines of the last PES, hence the look at the queue after the
      // loop.
      demux_.Finish();
      break;
    }
    demux_.Feed(chunk.data(), got);
  }
  return !demux_.lines().empty();
}

bool TsSource::Next(Packet& packet) {
  if (demux_.lines().empty() && !Fill()) return false;
  packet = demux_.lines().front();
  demux_.lines().pop_front();
  return true;
}

bool TsSource::Rewind() {
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  // Passing the PID found on opening avoids a second search; the count of skipped bytes starts
  // again at zero.
  demux_ = TsDemux(pid_);
  at_end_ = false;
  return true;
}

}  // namespace broadcast
