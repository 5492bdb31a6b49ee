// The emulated PC the program runs on: one object holds the clock, the real
// mode memory (BIOS data area, text screen, VGA font plane), the port bus with
// its devices, the DOS file services, the heap budget, the console and the
// speaker. The program reaches the outside world only through this object.
//
// Many machines can live in one process; nothing here is global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/heap.h"
#include "pc/port_bus.h"
#include "pc/printer.h"
#include "pc/vga.h"

namespace pc {

// Thrown by Machine::Terminate to unwind the program to whoever runs it (the
// launcher or a test), which ends the run with `code`.
struct Terminated {
  int code;
};

struct MachineConfig {
  TimeMode time_mode = TimeMode::kVirtual;
  // Seconds after midnight at which the machine's clock starts.
  double start_time_of_day = 12 * 3600.0;
  // Host folder that drive C: maps to; also the program's current directory.
  std::filesystem::path home;
  // Folders searched, in order, for resource files that the current folder
  // lacks (like DOS APPEND): the chosen language set, then common data.
  std::vector<std::filesystem::path> resource_dirs;
  // Conventional memory left free for the program's heap.
  uint32_t free_memory = 420 * 1024;
  // Where bytes printed to LPT1 go: a spool file path (default
  // home/"lpt1.prn") or "|command" for a host print command.
  std::string printer;
  // Text mode in effect when the program starts (3 = 80x25 colour).
  uint8_t startup_video_mode = 3;
  // Whether SetTimeOfDay may also set the host's clock (needs permission).
  bool allow_host_clock = false;
  // Wall time: the program's start-up runs unpaced, as in virtual time (its
  // pauses and waits pass in machine time only), until StartupDone; machine
  // time then follows the wall again (see Clock::FollowWall). Only for a
  // signal that may be taken in ahead of real time (not a live one).
  bool unpaced_start = false;
};

// Called back by the machine so a front end can show the screen, read keys or
// run a script while the program is busy. See Machine::SetHost.
class Host {
 public:
  virtual ~Host() = default;
  // Called at least every `ServiceInterval()` of machine time from inside
  // machine operations; may push keys, read the screen or call Terminate.
  virtual void Service(class Machine& machine) = 0;
  // Machine time between Service calls, in microseconds.
  virtual uint64_t ServiceIntervalMicros() const { return 20'000; }
  // The machine restores the terminal through this before a Terminate.
  virtual void Restore() {}
};

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }

  // ---- Time -----------------------------------------------------------------
  Clock& clock() { return clock_; }
  // Machine time in microseconds since the machine started.
  uint64_t NowMicros() const { return clock_.NowMicros(); }
  // Seconds since midnight, fractional, of the machine's time of day.
  double TimeOfDaySeconds() const { return clock_.TimeOfDaySeconds(); }
  // Sets the machine's time of day (DOS set time); false for an invalid
  // time. With allow_host_clock the host's clock follows when the host lets
  // us (otherwise only the machine's clock moves).
  bool SetTimeOfDay(int hours, int minutes, int seconds, int hundredths);
  // Lets `milliseconds` of machine time pass (virtual: advance; wall: sleep),
  // serving the host meanwhile.
  void Delay(uint32_t milliseconds);
  // The program has started: its first page is on show. A machine with an
  // unpaced start follows the wall from here on.
  void StartupDone() { clock_.FollowWall(); }
  // The multiplex "release time slice" call: gives up the CPU for a moment.
  void ReleaseTimeSlice();
  // An uncalibrated busy loop of `passes` empty passes (the I2C bit delay);
  // returns the passes run. Its length depended on the processor, so the
  // cost model charges it nothing, and it burns no host time either.
  uint32_t BusyLoop(uint32_t passes) { return passes; }
  // PC speaker: a tone of `hz` for `milliseconds`; the time passes.
  void Tone(uint32_t hz, uint32_t milliseconds);
  // Tones sounded so far (for tests): pairs of frequency and length.
  const std::vector<std::pair<uint32_t, uint32_t>>& tones() const { return tones_; }

  // ---- Memory (real mode, 1 MB) ----------------------------------------------
  uint8_t Peek(uint16_t segment, uint16_t offset);
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  uint16_t PeekWord(uint16_t segment, uint16_t offset);
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
  // Block copies to and from memory, byte by byte through Peek and Poke (so
  // the font plane window and the screen generation behave the same).
  void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t size);
  void PeekBlock(uint16_t segment, uint16_t offset, uint8_t* data, size_t size);
  // BIOS tick count at 0x40:0x6C, brought up to date with the clock.
  uint32_t BiosTickCount();

  // ---- Keyboard (BIOS ring buffer in the data area) ---------------------------
  // Host side: puts a key word (scan code << 8 | character) into the buffer;
  // false when the buffer is full and the key was dropped.
  bool PushKeyWord(uint16_t key);
  // Program side, like INT 16h functions 1 and 0. KeyAvailable counts as a
  // keyboard poll: an empty poll costs a small quantum of time, and in wall
  // time a run of empty polls sleeps briefly so an idle program uses no CPU.
  bool KeyAvailable();
  // Waits (running the host) until a key is there, then removes it. In
  // virtual time without a host no key can ever come: the run ends with
  // Terminate(255) instead of hanging.
  uint16_t ReadKeyWord();
  // Keys waiting in the buffer (host side, costs no time).
  int KeysBuffered();
  // Room left in the buffer (15 keys when empty).
  int KeyRoom() { return 15 - KeysBuffered(); }

  // ---- Video -----------------------------------------------------------------
  // INT 10h services.
  void SetVideoMode(uint8_t mode);  // 1, 3 or 7; clears the screen
  uint8_t VideoMode();              // from the data area at 0x49
  // The mode the machine started in (the program restores it at exit).
  uint8_t StartupVideoMode() const { return config_.startup_video_mode; }
  int ScreenColumns();       // 40 or 80
  uint16_t ScreenSegment();  // 0xB800, or 0xB000 in mode 7
  void SetCursorShape(uint8_t start_line, uint8_t end_line);
  void SetCursorPosition(uint8_t column, uint8_t row);  // 0-based
  uint8_t cursor_column() const { return cursor_column_; }
  uint8_t cursor_row() const { return cursor_row_; }
  // Cursor is hidden when the start line has bit 5 set (or start > end).
  bool CursorVisible() const;
  // Scan lines of the cursor shape as last set (for the front ends).
  uint8_t cursor_start_line() const { return cursor_start_; }
  uint8_t cursor_end_line() const { return cursor_end_; }
  // "Load the built-in 8x16 character set" into font block 0.
  void LoadRomFont();
  Vga& vga() { return vga_; }
  // Visible text screen cells: character and attribute byte of (column, row),
  // 0-based, in the current mode's page 0.
  uint8_t ScreenChar(int column, int row);
  uint8_t ScreenAttr(int column, int row);
  // Bumped on every change of screen memory or the cursor, so front ends
  // skip redraws while nothing changes (a program may write the same again).
  uint64_t screen_generation() const { return screen_generation_; }
  // The ROM font (cp437, 8x16) as 256 x 16 bytes.
  static const uint8_t* RomFont();

  // ---- Console (fatal messages) ------------------------------------------------
  void ConsoleClear();
  void ConsoleGotoXY(int column, int row);  // 1-based
  void ConsoleWrite(const std::string& text, uint8_t attribute = 0x07);

  // ---- Ports -----------------------------------------------------------------
  PortBus& ports() { return ports_; }
  // A port access costs about a microsecond of machine time; the word
  // output counts as one access.
  static constexpr uint64_t kPortCostMicros = 1;
  uint8_t In(uint16_t port) {
    Tick(kPortCostMicros);
    return ports_.In(port);
  }
  void Out(uint16_t port, uint8_t value) {
    Tick(kPortCostMicros);
    ports_.Out(port, value);
  }
  void OutWord(uint16_t port, uint16_t value) {
    Tick(kPortCostMicros);
    ports_.OutWord(port, value);
  }
  // Interrupts off/on around short register sequences (recorded only).
  void DisableInterrupts() {}
  void EnableInterrupts() {}

  // ---- Services --------------------------------------------------------------
  Dos& dos() { return dos_; }
  Heap& heap() { return heap_; }
  Printer& printer() { return printer_; }

  // ---- Run control -----------------------------------------------------------
  void SetHost(Host* host);
  Host* host() const { return host_; }
  // Restores the host terminal and ends the run with `code` (throws
  // Terminated; whoever runs the program catches it).
  [[noreturn]] void Terminate(int code);

 private:
  // Charges an operation's cost. One compare on the common path; the slow
  // path paces wall time and serves the host.
  void Tick(uint64_t micros) {
    clock_.Advance(micros);
    if (clock_.cost_micros() >= next_event_) Slow();
  }
  void Slow();
  void ScheduleNextEvent();
  void SleepMicros(uint64_t micros);
  uint32_t Linear(uint16_t segment, uint16_t offset) const {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
  uint16_t BdaWord(uint16_t offset) const;
  void SetBdaWord(uint16_t offset, uint16_t value);
  void UpdateTickCount();
  void ScrollUp();

  MachineConfig config_;
  Clock clock_;
  std::vector<uint8_t> memory_;
  PortBus ports_;
  Vga vga_;
  Dos dos_;
  Heap heap_;
  Printer printer_;
  Host* host_ = nullptr;
  bool in_service_ = false;
  uint64_t next_service_ = 0;  // machine time (NowMicros) of the next Service
  uint64_t next_event_ = 0;    // cost account at which Slow runs
  uint64_t screen_generation_ = 0;
  uint8_t cursor_column_ = 0, cursor_row_ = 0;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  uint32_t empty_polls_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> tones_;
};

}  // namespace pc
