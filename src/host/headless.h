// Runs a program on an emulated PC in virtual time, driven step by step from
// a test or a script: wait, type, press keys, read the screen.
//
// The program runs on a thread of its own, but strictly in turn with the
// caller (a baton passes between them), so exactly one of the two runs at any
// moment and every run is deterministic. The program hands the baton back at
// the machine's host service points once the machine time the caller asked
// for has passed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pc/machine.h"

namespace host {

// The BIOS keyboard word of a key name: Enter, Esc, Tab, Backspace, Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1..F12, Space, Shift+Tab,
// Ctrl+A..Ctrl+Z and Alt+A..Alt+Z (case does not matter). Nothing for an
// unknown name.
std::optional<uint16_t> KeyWordForName(const std::string& name);

class HeadlessSession {
 public:
  using ProgramFunction = std::function<int(pc::Machine&)>;
  // How one screen code shows as text; the default is code page 437.
  using CharacterMap = std::function<char32_t(pc::Machine&, uint8_t code)>;

  // Exit code reported when the session was destroyed while the program ran.
  static constexpr int kStoppedExitCode = -1;
  // Exit code when the program ended with an exception other than
  // pc::Terminated.
  static constexpr int kCrashedExitCode = 70;

  // The machine runs in the time `config` asks for: virtual time (the
  // default) for deterministic runs, wall time for a live signal.
  HeadlessSession(pc::MachineConfig config, ProgramFunction program);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // Lets `seconds` of machine time pass with the program running.
  void Wait(double seconds);
  // Runs until `text` shows on the screen (true) or `limit_seconds` of
  // machine time have passed or the program ended without showing it.
  bool WaitFor(const std::string& text, double limit_seconds = 60);
  // Types UTF-8 text key by key into the BIOS buffer; when the buffer is
  // full, runs the program until there is room. False when a character has
  // no key (it is skipped) or the program ended with the buffer full.
  bool Type(const std::string& text);
  // Presses the named key (see KeyWordForName); false for an unknown name.
  bool Key(const std::string& name);
  bool PushKey(uint16_t key_word);
  // Runs until the program has read the keys still in the buffer and had
  // `grace_seconds` more to act on them, or has ended; at most
  // `limit_seconds` in all.
  void Settle(double grace_seconds = 1, double limit_seconds = 60);

  // The visible text screen as UTF-8, one line per row, each ending in a
  // newline, trailing blanks removed.
  std::string Screen();
  std::string ScreenRow(int row);
  void SetCharacterMap(CharacterMap map) { character_map_ = std::move(map); }

  bool finished() const { return finished_; }
  int exit_code() const { return exit_code_; }
  // Why the program crashed, when exit_code() is kCrashedExitCode.
  const std::string& crash_message() const { return crash_message_; }
  pc::Machine& machine() { return *machine_; }
  // Machine time in seconds since the start.
  double Seconds() const { return static_cast<double>(machine_->NowMicros()) / 1e6; }

 private:
  class Baton;
  struct StopRun {};

  void ProgramMain();
  // Gives the program the baton until machine time `until_micros`.
  void RunUntil(uint64_t until_micros);
  // Called on the program's thread at every service point.
  void ServicePoint();

  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Baton> baton_;
  ProgramFunction program_;
  CharacterMap character_map_;

  std::mutex mutex_;
  std::condition_variable turn_changed_;
  bool program_turn_ = false;
  bool stop_ = false;
  bool finished_ = false;
  int exit_code_ = 0;
  std::string crash_message_;
  uint64_t target_micros_ = 0;
  // Keys are waiting for room in the buffer (read by the baton on the
  // program's thread, which runs only while this thread waits).
  bool typing_ = false;
  std::thread thread_;
};

}  // namespace host
