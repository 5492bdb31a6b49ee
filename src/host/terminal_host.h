// The terminal front end: shows the machine's screen in a terminal through
// curses and turns the keys typed there into BIOS key words. The machine
// calls Service from its own operations, so the picture stays live even
// while the program is busy and reads no keys.
//
// The terminal is put back as it was on every way out: a normal end, a
// Terminate, Ctrl+C or SIGTERM (the first one ends the run through the
// machine; a second one, or a crash, restores the terminal from the signal
// handler and ends the process at once).
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "host/screen_frame.h"
#include "host/terminal_screen.h"
#include "pc/idle.h"
#include "pc/machine.h"

struct screen;

namespace host {

// Whether standard input and output are a terminal that can show the
// screen (a known TERM that can place the cursor).
bool TerminalAvailable();

// What to tell the user when there is no terminal.
std::string TerminalUnavailableMessage();

class TerminalHost : public pc::Host, public pc::IdleSleeper {
 public:
  // Blink half period of the VGA (16 frames at 70 Hz, rounded up).
  static constexpr uint64_t kBlinkHalfPeriodMicros = 267'000;
  // Frames are drawn at most this often (50 a second).
  static constexpr uint64_t kFrameMicros = 20'000;

  // Takes over the terminal on standard input and output; nullptr with the
  // reason in `error` when that fails.
  static std::unique_ptr<TerminalHost> Open(std::string* error);
  // The same on any streams, as terminal `type` (for tests and benchmarks).
  // Signal handlers are installed only when `handle_signals` is set.
  static std::unique_ptr<TerminalHost> OpenOn(std::FILE* in, std::FILE* out,
                                              const std::string& type, bool handle_signals,
                                              std::string* error);
  ~TerminalHost() override;

  void Service(pc::Machine& machine) override;
  // Keys and frames once a frame: each look at the terminal is a system call.
  uint64_t ServiceIntervalMicros() const override { return kFrameMicros; }
  void Restore() override;
  // An idle program: sleeps on the terminal's input, drawing the blink
  // phases meanwhile, until news from the watch (see pc::SleepUntilNews).
  void SleepWhileIdle(pc::Machine& machine) override;
  void SetIdleWatch(pc::IdleWatch* watch) override { idle_watch_ = watch; }

  // Draws now if anything changed (Service does this at most every frame).
  void DrawFrame(pc::Machine& machine);

  uint64_t frames_drawn() const { return frames_drawn_; }
  TerminalScreen& screen() { return *screen_; }

 private:
  TerminalHost() = default;
  void ReadKeys(pc::Machine& machine);
  // Up to `micros` for input; true when some came.
  bool WaitForInput(pc::Machine& machine, uint64_t micros);

  struct screen* curses_ = nullptr;
  std::unique_ptr<TerminalScreen> screen_;
  int input_fd_ = -1;
  pc::IdleWatch* idle_watch_ = nullptr;
  bool restored_ = false;
  bool signals_ = false;
  MachineGlyphs glyphs_;
  std::deque<uint16_t> pending_keys_;
  // What the last frame showed, to skip frames when nothing changed.
  bool drawn_once_ = false;
  bool force_redraw_ = false;
  uint64_t screen_generation_ = 0, vga_generation_ = 0;
  bool blink_visible_ = true;
  bool cursor_visible_ = false;
  int cursor_column_ = 0, cursor_row_ = 0, video_mode_ = 0;
  uint64_t last_frame_micros_ = 0;
  uint64_t frames_drawn_ = 0;
};

}  // namespace host
