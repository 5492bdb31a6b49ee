// The physical limit of collecting a teletext service: the time at which
// every page with every subpage had been on the air completely once, and
// the time for 90 % of them.
//   transmission_limit SIGNAL [SECONDS] [--list]
// SIGNAL is demo, demo2, demo3, t42:FILE or ts:FILE[:PID]; a recording is
// looped as a receiver would see it. SECONDS (default 300) is how much of the
// signal is followed; --list prints every page and subpage with its time.
#include "broadcast/transmission_limit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "broadcast/looped_source.h"
#include "broadcast/signal_source.h"

namespace {

// Starts a recording again at its end.
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s SIGNAL [SECONDS] [--list]\n", argv[0]);
    return 2;
  }
  double seconds = 300;
  bool list = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
      continue;
    }
    char* end = nullptr;
    seconds = std::strtod(argv[i], &end);
    if (end == argv[i] || *end != '\0' || seconds <= 0) {
      std::fprintf(stderr, "%s: SECONDS must be a positive number, not \"%s\"\n", argv[0], argv[i]);
      return 2;
    }
  }
  constexpr int kPacketsPerSecond = 800;
  uint64_t sent = 0;
  // The demo's headers follow a clock that runs with the packets.
  auto time_of_day = [&sent] {
    return 12 * 3600.0 + static_cast<double>(sent) / kPacketsPerSecond;
  };
  std::string error;
  std::unique_ptr<broadcast::PacketSource> source =
      broadcast::OpenSource(argv[1], time_of_day, &error);
  if (!source) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.empty() ? "no signal" : error.c_str());
    return 1;
  }
  broadcast::LoopedSource looped(std::move(source));
  struct Counting : broadcast::PacketSource {
    broadcast::PacketSource& inner;
    uint64_t& sent;
    Counting(broadcast::PacketSource& i, uint64_t& s) : inner(i), sent(s) {}
    bool Next(broadcast::Packet& packet) override {
      ++sent;
      return inner.Next(packet);
    }
    bool Rewind() override { return inner.Rewind(); }
  } counting(looped, sent);
  const broadcast::TransmissionLimit limit = broadcast::MeasureTransmissionLimit(
      counting, static_cast<uint64_t>(seconds * kPacketsPerSecond), kPacketsPerSecond);
  if (list) {
    for (const auto& [page, times] : limit.complete) {
      for (const auto& [subpage, time] : times)
        std::printf("%03X/%04d %8.3f s\n", page, subpage, time);
    }
  }
  std::printf("%zu pages, %zu subpages\n", limit.complete.size(), limit.subpage_count());
  std::printf("every page complete once:  %8.3f s (90 %%: %8.3f s)\n", limit.all_pages,
              limit.ninety_percent);
  std::printf("every subpage once:        %8.3f s (90 %%: %8.3f s)\n", limit.all_subpages,
              limit.ninety_percent_subpages);
  return 0;
}
