// A progress line on a terminal for work that takes longer than a moment:
// shown on standard error only when it is a terminal, first after half a
// second, at most ten times a second, and wiped when the work is done.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>

namespace archive {

class Progress {
 public:
  // `shown`: whether the stream is a terminal the line may be drawn on;
  // `first_after`: how long the work goes unseen.
  Progress(std::ostream& err, bool shown,
           std::chrono::milliseconds first_after = std::chrono::milliseconds(500));
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(size_t done, size_t total, const std::string& what);
  // Wipes the line, so that the next message starts on a clean line.
  void Clear();

 private:
  std::ostream& err_;
  bool shown_;
  std::chrono::milliseconds first_after_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace archive
