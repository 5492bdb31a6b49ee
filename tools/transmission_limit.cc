// The physical limit of collecting a teletext service: the time at which
// every page with every subpage had been on the air completely once, and
// the time for 90 % of them; and the bus floor, which adds what reading the
// decoder over its one bus costs (its start-up pauses and one read per
// subpage, measured on the emulated PC with the board on LPT2).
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

#include "host/bus_costs.h"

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
  std::string error;
  broadcast::TransmissionLimit limit;
  if (!broadcast::MeasureSignalLimit(argv[1], seconds, limit, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.empty() ? "no signal" : error.c_str());
    return 1;
  }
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
  broadcast::BusCosts costs;
  if (!host::MeasureBusCosts(costs, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  const broadcast::BusFloor floor = broadcast::MeasureBusFloor(limit, costs);
  std::printf("bus floor, every page:     %8.3f s (90 %%: %8.3f s)\n", floor.all_pages,
              floor.ninety_percent);
  std::printf("  (start-up pauses %.3f s, one subpage read %.1f ms)\n", costs.startup_seconds,
              costs.read_seconds * 1000);
  return 0;
}
