// Records a teletext signal to a plain T42 file without running the program:
//   record_signal SOURCE FILE SECONDS [HH:MM:SS]
// SOURCE is demo, demo2 or t42:FILE; the demo's clock starts at HH:MM:SS
// (default 12:00:00) and runs with the recording.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "broadcast/signal_source.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s SOURCE FILE SECONDS [HH:MM:SS]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const double seconds = std::strtod(argv[3], &end);
  if (end == argv[3] || *end != '\0' || seconds <= 0) {
    std::fprintf(stderr, "%s: SECONDS must be a positive number, not \"%s\"\n", argv[0], argv[3]);
    return 2;
  }
  double start = 12 * 3600.0;
  if (argc == 5) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    if (std::sscanf(argv[4], "%d:%d:%d%c", &h, &m, &s, &extra) != 3 || h < 0 || h > 23 || m < 0 ||
        m > 59 || s < 0 || s > 59) {
      std::fprintf(stderr, "%s: the start time must be HH:MM:SS, not \"%s\"\n", argv[0], argv[4]);
      return 2;
    }
    start = h * 3600.0 + m * 60.0 + s;
  }
  std::string error;
  const long packets = broadcast::RecordSignal(argv[1], argv[2], seconds, start, &error);
  if (packets < 0) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::printf("%ld packets written to %s\n", packets, argv[2]);
  return 0;
}
