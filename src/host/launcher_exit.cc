#include "host/launcher_exit.h"

#include "pc/machine.h"

namespace host {

namespace {

// The program wants this much free after start-up for its page stores.
constexpr uint32_t kStoresNeed = 32768;

}  // namespace

std::string ExitExplanation(int status, const pc::Heap& heap, std::optional<uint32_t> free_memory) {
  std::string line;
  if (status == kOutOfMemoryExitCode) {
    line = "miralux: runtime error 203: the program ran out of memory";
  } else if (status == 1 && (heap.refused_requests() > 0 || heap.FreeBytes() < kStoresNeed)) {
    line = "miralux: exit code 1: not enough free memory for the program";
  } else {
    return "";
  }
  if (free_memory)
    line += " (--free-memory " + std::to_string(*free_memory) +
            " is too small; without the option it has " +
            std::to_string(pc::MachineConfig().free_memory) + " bytes)";
  return line + "\n";
}

}  // namespace host
