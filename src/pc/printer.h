// The printer on LPT1: the port registers at 0x378..0x37A with a printer that
// is always ready, and the DOS device "LPT1", whose bytes go to a spool file
// or, for a target of the form "|command", to a host print command. A print
// command writes what it has to say into a log file, never onto the
// terminal the program is drawn on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/port_bus.h"

namespace pc {

class Printer : public PortDevice {
 public:
  static constexpr uint16_t kBase = 0x378;
  // Status of a ready printer: not busy, no acknowledge pending, paper in,
  // selected, no error, so (status AND 0xE8) = 0xC8.
  static constexpr uint8_t kReadyStatus = 0xDF;

  // `target`: spool file path or "|command"; `command_log`: where a print
  // command's output and error messages go (appended; empty: discarded).
  // Nothing is opened before the first byte is printed.
  explicit Printer(std::string target, std::string command_log = "");
  ~Printer() override;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Port side: data latch at base, status at base + 1, control at base + 2.
  // A strobe pulse on the control register prints the latched byte.
  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // Device side (DOS "LPT1"): false when the target cannot be written.
  bool Write(const void* data, size_t size);
  // Pushes buffered bytes out (the spool file is flushed, a print command
  // gets its input closed and is waited for). False when the job failed: the
  // spool file could not be written, or the command could not run or ended
  // with a failure status.
  bool Flush();

  const std::string& target() const { return target_; }
  const std::string& command_log() const { return command_log_; }
  // Whether the target is a print command rather than a spool file.
  bool is_command() const { return !target_.empty() && target_[0] == '|'; }
  uint64_t bytes_printed() const { return bytes_printed_; }
  uint8_t status() const { return status_; }
  // Lets tests take the printer off line or out of paper.
  void set_status(uint8_t status) { status_ = status; }

 private:
  bool EnsureOpen();
  bool StartCommand();
  bool WriteCommand(const void* data, size_t size);
  bool EndCommand();

  std::string target_;
  std::string command_log_;
  std::FILE* out_ = nullptr;  // the spool file
  int command_input_ = -1;    // a running print command's standard input
  int command_pid_ = -1;
  bool failed_ = false;  // the spool file cannot be opened
  bool job_failed_ = false;
  uint8_t data_ = 0;
  uint8_t control_ = 0x0C;
  uint8_t status_ = kReadyStatus;
  uint64_t bytes_printed_ = 0;
};

}  // namespace pc
