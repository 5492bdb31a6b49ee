#include "broadcast/signal_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "broadcast/t42_source.h"
#include "broadcast/ts_source.h"

namespace broadcast {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::unique_ptr<PacketSource> OpenSource(const std::string& signal, TimeOfDayFn time_of_day,
                                         std::string* error, std::string* warning,
                                         const DemoOptions& demo_options) {
  error->clear();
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
    SplitTsSignal(signal.substr(3), &path, &pid);
    return TsSource::Open(path, pid, error);
  }
  *error = "unknown signal source \"" + signal +
           "\" (use demo, demo2, demo3, t42:FILE, ts:FILE[:PID] or none)";
  return nullptr;
}

bool IsRecordedSignal(const std::string& signal) {
  return StartsWith(signal, "t42:") || StartsWith(signal, "ts:");
}

long RecordT42(PacketSource& source, const std::string& path, double seconds, std::string* error,
               int packets_per_second) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return -1;
  }
  const auto total = static_cast<long>(seconds * packets_per_second);
  long written = 0;
  Packet packet;
  while (written < total && source.Next(packet)) {
    if (std::fwrite(packet.data(), 1, packet.size(), file) != packet.size()) break;
    ++written;
  }
  const bool failed = written < total && std::ferror(file);
  if (std::fclose(file) != 0 || failed) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return -1;
  }
  return written;
}

long RecordSignal(const std::string& signal, const std::string& path, double seconds,
                  double start_time_of_day, std::string* error, int packets_per_second) {
  long sent = 0;
  const double rate = packets_per_second > 0 ? packets_per_second : 800;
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
      count_ += ok;
      return ok;
    }
    bool Rewind() override { return inner_.Rewind(); }

   private:
    PacketSource& inner_;
    long& count_;
  } counting(*source, sent);
  return RecordT42(counting, path, seconds, error, packets_per_second);
}

}  // namespace broadcast
