/*
 * Maps a signal name to a packet source and copies packets from a source to a file.
 * CheckSignalName is the gate: OpenSource runs it first and then parses the same text again with
 * the same helpers, now for the values. RecordSignal opens a source with a clock driven by a
 * packet count, wraps it so that the count follows each packet taken, and leaves the writing to
 * RecordT42. A null source with an empty error means "none", while a null source with a message is
 * a failure, and callers rely on that difference.
 */
#include "broadcast/signal_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "broadcast/dvb_source.h"
#include "broadcast/http_source.h"
#include "broadcast/raw_vbi_source.h"
#include "broadcast/stream_source.h"
#include "broadcast/t42_source.h"
#include "broadcast/ts_source.h"
#include "broadcast/udp_source.h"
#include "broadcast/vbi_source.h"

namespace broadcast {
namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsHttp(const std::string& s) { return StartsWith(s, "http://") || StartsWith(s, "https://"); }

// A transport stream path that is read as it comes: standard input, a pipe,
// a FIFO, a character device.
bool IsStreamPath(const std::string& path) {
  // "-" is no file name here, so it is settled before stat. A path that stat cannot find counts as
  // no stream, which sends it to the file reader in OpenSource and makes it a recording for
  // IsRecordedSignal.
  if (path == "-") return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Expects a signal that starts with "ts:"; the callers test the prefix first, and the message from
// the split is dropped.
std::string TsPath(const std::string& signal) {
  std::string path, ignored;
  int pid;
  SplitTsSignal(signal.substr(3), &path, &pid, &ignored);
  return path;
}

constexpr const char* kKnownNames =
    "use demo, demo2, demo3, t42:FILE, ts:FILE[:PID], ts:-[:PID], http://URL[#PID], "
    "udp://[@]ADDR:PORT[:PID], "
    "dvb:ADAPTER[:DEMUX]:PID, vbi:DEVICE, raw:FILE[:FORMAT] or none";

}  // namespace

// Prefixes need something after them: "t42:" alone has size 4, fails the size test and falls
// through to the unknown-source message. The file and device names themselves are not looked up,
// so a true result does not mean that the signal can be opened.
bool CheckSignalName(const std::string& signal, std::string* error) {
  if (signal == "none") return true;
  for (DemoStation station : {DemoStation::kDemo, DemoStation::kDemo2, DemoStation::kDemo3})
    if (signal == DemoSignalName(station)) return true;
  std::string path;
  if (StartsWith(signal, "t42:") && signal.size() > 4) return true;
  if (StartsWith(signal, "ts:") && signal.size() > 3) {
    int pid;
    return SplitTsSignal(signal.substr(3), &path, &pid, error);
  }
  if (IsHttp(signal) && signal.find("://") + 3 < signal.size()) {
    int pid;
    return SplitHttpSignal(signal, &path, &pid, error);
  }
  if (StartsWith(signal, "udp://")) {
    UdpAddress address;
    return ParseUdpAddress(signal.substr(6), &address, error);
  }
  if (StartsWith(signal, "dvb:")) {
    DvbAddress address;
    return ParseDvbAddress(signal.substr(4), &address, error);
  }
  if (StartsWith(signal, "vbi:") && signal.size() > 4) return true;
  if (StartsWith(signal, "raw:") && signal.size() > 4) {
    RawVbiFormat format;
    return SplitRawVbiSignal(signal.substr(4), &path, &format, error);
  }
  *error = "unknown signal source \"" + signal + "\" (" + kKnownNames + ")";
  return false;
}

std::unique_ptr<PacketSource> OpenSource(const std::string& signal, TimeOfDayFn time_of_day,
                                         std::string* error, std::string* warning,
                                         const DemoOptions& demo_options) {
  // Cleared so that text left by an earlier call cannot turn the silent null of "none" into an
  // apparent failure.
  error->clear();
  if (!CheckSignalName(signal, error)) return nullptr;
  if (signal == "none") return nullptr;
  for (DemoStation station : {DemoStation::kDemo, DemoStation::kDemo2, DemoStation::kDemo3}) {
    if (signal == DemoSignalName(station))
      return std::make_unique<DemoService>(station, std::move(time_of_day), demo_options);
  }
  if (StartsWith(signal, "t42:")) {
    auto source = T42Source::Open(signal.substr(4), error);
    if (source != nullptr && warning != nullptr) *warning = source->warning();
    return source;
  }
  if (StartsWith(signal, "ts:")) {
    std::string path;
    int pid = -1;
    // The result is not tested, since CheckSignalName has already split this same text
    // successfully. The same holds for the http, dvb and raw branches.
    SplitTsSignal(signal.substr(3), &path, &pid, error);
    // Pipes and devices cannot be read as a recording, so the kind of path, not the name, picks
    // the reader.
    if (IsStreamPath(path)) return OpenTsStream(path, pid, kLiveFirstLineSeconds, error);
    auto source = TsSource::Open(path, pid, error);
    if (source != nullptr && warning != nullptr) *warning = source->warning();
    return source;
  }
  if (IsHttp(signal)) {
    std::string url;
    int pid;
    SplitHttpSignal(signal, &url, &pid, error);
    return OpenHttpSource(url, pid, kLiveFirstLineSeconds, error);
  }
  if (StartsWith(signal, "udp://"))
    return OpenUdpSource(signal.substr(6), kLiveFirstLineSeconds, error);
  if (StartsWith(signal, "dvb:")) {
    DvbAddress address;
    ParseDvbAddress(signal.substr(4), &address, error);
    return OpenDvbDemux(address.DevicePath(), address.pid, kLiveFirstLineSeconds, error);
  }
  if (StartsWith(signal, "vbi:"))
    return OpenVbiSource(signal.substr(4), kLiveFirstLineSeconds, error);
  // raw:
  std::string path;
  // Only "raw:" is left, as every other accepted form has returned above.
  RawVbiFormat format;
  SplitRawVbiSignal(signal.substr(4), &path, &format, error);
  return RawVbiSource::Open(path, format, error);
}

// For "ts:" names the answer depends on what the path is at the time of the call. The demo
// stations and "none" are neither recorded nor live.
bool IsRecordedSignal(const std::string& signal) {
  return StartsWith(signal, "t42:") || StartsWith(signal, "raw:") ||
         (StartsWith(signal, "ts:") && !IsStreamPath(TsPath(signal)));
}

bool IsLiveSignal(const std::string& signal) {
  return IsHttp(signal) || StartsWith(signal, "udp://") || StartsWith(signal, "dvb:") ||
         StartsWith(signal, "vbi:") || (StartsWith(signal, "ts:") && IsStreamPath(TsPath(signal)));
}

long RecordT42(PacketSource& source, const std::string& path, double seconds, std::string* error,
               int packets_per_second) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return -1;
  }
  // The limit for sources that are not live, with the fraction cut off: 0.1 s at 800 packets per
  // second is 80 packets. A live source ignores it and stops at `until`.
  const auto total = static_cast<long>(seconds * packets_per_second);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
  long written = 0;
  bool write_failed = false;
  Packet packet;
  for (;;) {
    if (source.IsLive()) {
      // A live signal: its lines as they come, for `seconds` of wall time.
      if (std::chrono::steady_clock::now() >= until) break;
      if (!source.Next(packet)) {
        // For a live source a false Next may be just a pause, so only HasEnded stops the recording
        // early. The short sleep keeps the wait from spinning.
        if (source.HasEnded()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
    } else if (written >= total || !source.Next(packet)) {
      break;
    }
    if (std::fwrite(packet.data(), 1, packet.size(), file) != packet.size()) {
      write_failed = true;
      break;
    }
    ++written;
  }
  // fclose comes first in the condition so that the file is closed even after a failed write. It
  // also flushes what fwrite had buffered, so a full disk may show only here.
  if (std::fclose(file) != 0 || write_failed) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  return written;
}

long RecordSignal(const std::string& signal, const std::string& path, double seconds,
                  double start_time_of_day, std::string* error, int packets_per_second) {
  // Declared before the source because the clock given to it holds a reference to this count.
  long sent = 0;
  const double rate = packets_per_second > 0 ? packets_per_second : 800;
  // With a start of 36000 (10:00:00) and 800 packets taken at 800 per second, the clock reads
  // 36001, or 10:00:01.
  auto clock = [&sent, start_time_of_day, rate] { return start_time_of_day + sent / rate; };
  std::unique_ptr<PacketSource> source = OpenSource(signal, clock, error);
  if (source == nullptr) {
    if (error->empty()) *error = "the signal \"" + signal + "\" carries no teletext";
    return -1;
  }
  // Count packets as they are taken so the clock follows them.
  class Counting : public PacketSource {
   public:
    Counting(PacketSource& inner, long& count) : inner_(inner), count_(count) {}
    bool Next(Packet& p) override {
      const bool ok = inner_.Next(p);
      // Added after the read, so packet n is made while the clock stands at n / rate; a read that
      // brings nothing does not move the clock.
      count_ += ok;
      return ok;
    }
    bool Rewind() override { return inner_.Rewind(); }
    // RecordT42 chooses between wall time and packet count by IsLive, and ends a live recording by
    // HasEnded, so both answers must come from the wrapped source.
    bool IsLive() const override { return inner_.IsLive(); }
    bool HasEnded() const override { return inner_.HasEnded(); }

   private:
    PacketSource& inner_;
    long& count_;
  } counting(*source, sent);
  return RecordT42(counting, path, seconds, error, packets_per_second);
}

}  // namespace broadcast
