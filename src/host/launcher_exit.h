// Words for an end that a bare number would leave unexplained: a program that
// ran out of memory ends with a runtime error number or exit code 1 and a box
// on a screen that is gone by the time the user looks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/heap.h"

namespace host {

// The runtime error of a request the heap could not meet.
inline constexpr int kOutOfMemoryExitCode = 203;

// One line for standard error after a run that ended with `status`, or ""
// when the number says enough. `free_memory` is the --free-memory asked for.
std::string ExitExplanation(int status, const pc::Heap& heap, std::optional<uint32_t> free_memory);

}  // namespace host
