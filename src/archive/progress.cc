#include "archive/progress.h"

#include <unistd.h>

#include <ostream>

namespace archive {

namespace {
constexpr auto kEvery = std::chrono::milliseconds(100);
}  // namespace

Progress::Progress(std::ostream& err, bool shown, std::chrono::milliseconds first_after)
    : err_(err),
      shown_(shown),
      first_after_(first_after),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() { Clear(); }

void Progress::Update(size_t done, size_t total, const std::string& what) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < first_after_ || (drawn_ && now - last_ < kEvery)) return;
  last_ = now;
  drawn_ = true;
  err_ << "\r\033[K" << done << " of " << total << " pages " << what << std::flush;
}

void Progress::Clear() {
  if (!drawn_) return;
  err_ << "\r\033[K" << std::flush;
  drawn_ = false;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace archive
