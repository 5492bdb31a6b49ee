/*
 * Charges machine time for operations, keeps the emulated memory, keyboard ring, text screen and
 * cursor, and hands control to the host at intervals. Operations that take time call Tick, which
 * enters Slow once the clock's cost account reaches next_event_; Slow paces wall time, serves the
 * host and sets the next threshold. Keyboard pointers, video mode and column count live only in
 * the emulated BIOS data area, so a program that pokes them changes what the methods here see.
 * Terminate leaves by an exception, which may pass through a host call inside Slow.
 */
#include "pc/machine.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <thread>

#include "pc/idle.h"

namespace pc {

extern const uint8_t kRomFont8x16[256 * 16];

namespace {

// The highest address, FFFF:FFFF, is 0xFFFF0 + 0xFFFF = 0x10FFEF, so whatever Linear returns is a
// valid index into memory_.
constexpr uint32_t kMemoryBytes = 0x110000;  // 1 MB plus the high memory area
constexpr uint32_t kBda = 0x400;

// BIOS data area offsets.
constexpr uint16_t kBdaLptBase = 0x08;
constexpr uint16_t kBdaEquipment = 0x10;
constexpr uint16_t kBdaMemorySize = 0x13;
// Head and tail hold offsets within the data area, not linear addresses, so BdaWord(head) fetches
// the key itself.
constexpr uint16_t kBdaKeyHead = 0x1A;
constexpr uint16_t kBdaKeyTail = 0x1C;
constexpr uint16_t kBdaVideoMode = 0x49;
constexpr uint16_t kBdaColumns = 0x4A;
constexpr uint16_t kBdaPageSize = 0x4C;
constexpr uint16_t kBdaPageOffset = 0x4E;
constexpr uint16_t kBdaCursorPos = 0x50;
constexpr uint16_t kBdaCursorShape = 0x60;
constexpr uint16_t kBdaActivePage = 0x62;
constexpr uint16_t kBdaCrtcBase = 0x63;
constexpr uint16_t kBdaTicks = 0x6C;
constexpr uint16_t kBdaMidnight = 0x70;
constexpr uint16_t kBdaKeyStart = 0x80;
constexpr uint16_t kBdaKeyEnd = 0x82;
constexpr uint16_t kBdaRows = 0x84;
constexpr uint16_t kBdaCharHeight = 0x85;

// 0x3E - 0x1E is 32 bytes, or 16 words; one stays unused so that a full ring differs from an empty
// one, which leaves 15 keys.
constexpr uint16_t kKeyRingStart = 0x1E;
constexpr uint16_t kKeyRingEnd = 0x3E;

// Room for eight 80-column pages of 0x1000 bytes; from segment 0xB000 the area ends at 0xB8000,
// from 0xB800 at 0xC0000.
constexpr uint32_t kScreenBytes = 0x8000;
constexpr int kRows = 25;

// Operation costs in microseconds of machine time.
constexpr uint64_t kPortCost = Machine::kPortCostMicros;
// Charged for an empty keyboard poll and for a released time slice, so a waiting loop moves
// virtual time on by 1 ms a pass.
constexpr uint64_t kIdleQuantum = 1000;
// Wall time: how far the cost account may run ahead before the machine
// sleeps (wide, as each wake-up costs the host more than a millisecond of
// work), how often it looks, and when an idle keyboard loop starts napping.
constexpr uint64_t kPaceSlackMicros = 30'000;
constexpr uint64_t kWallCheckMicros = 1000;
constexpr uint32_t kPollsBeforeNap = 20;
constexpr uint64_t kNapMicros = 5000;
// An unpaced start-up that does not end (say, a question waits for the user)
// follows the wall once this far ahead.
constexpr uint64_t kMaxStartLeadMicros = 3'000'000;

// Sets the host's clock to today at the given local time; quietly does
// nothing when the host does not allow it.
void SetHostClock(int hours, int minutes, int seconds, int hundredths) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return;
  local.tm_hour = hours;
  local.tm_min = minutes;
  local.tm_sec = seconds;
  // Lets mktime work out whether daylight saving holds at the new hour, as the flag for the
  // present hour may not fit it.
  local.tm_isdst = -1;
  std::time_t wanted = std::mktime(&local);
  if (wanted == static_cast<std::time_t>(-1)) return;
  // 99 hundredths become 990,000,000 ns, just below the full second that tv_nsec must not reach.
  timespec ts{wanted, static_cast<long>(hundredths) * 10'000'000L};
  clock_settime(CLOCK_REALTIME, &ts);
}

// A configured target wins; with an empty home the default is a path relative to the process's
// current directory.
std::string DefaultPrinterTarget(const MachineConfig& c) {
  if (!c.printer.empty()) return c.printer;
  return (c.home / "lpt1.prn").string();
}

}  // namespace

// Members are built in the order the header declares them, config_ first, so the others read
// config_ and not the moved-from parameter. dos_ gets the printer's address before printer_ is
// built, so its constructor may keep the pointer but not use it.
Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      clock_(config_.time_mode, config_.start_time_of_day),
      memory_(kMemoryBytes, 0),
      dos_(config_.home, config_.resource_dirs, &printer_),
      heap_(config_.free_memory),
      printer_(DefaultPrinterTarget(config_),
               config_.home.empty() ? "" : (config_.home / "lpt1.log").string()) {
  vga_.Attach(ports_);
  ports_.Claim(Printer::kBase, Printer::kBase + 2, &printer_);

  SetBdaWord(kBdaLptBase, Printer::kBase);
  // No device claims this port here, so it reads as unmapped until a board is attached to it.
  SetBdaWord(kBdaLptBase + 2, 0x278);
  // The 0x30 or 0x20 part follows the start-up mode only; a later SetVideoMode leaves this word
  // alone.
  SetBdaWord(kBdaEquipment, 0x8000 | (config_.startup_video_mode == 7 ? 0x30 : 0x20) | 0x02);
  SetBdaWord(kBdaMemorySize, 640);
  SetBdaWord(kBdaKeyHead, kKeyRingStart);
  SetBdaWord(kBdaKeyTail, kKeyRingStart);
  SetBdaWord(kBdaKeyStart, kKeyRingStart);
  SetBdaWord(kBdaKeyEnd, kKeyRingEnd);
  // Goes through the same folding of modes as a program's call, so an unsupported start-up mode
  // becomes 3.
  SetVideoMode(config_.startup_video_mode);
  if (config_.unpaced_start) clock_.RunAhead();
  UpdateTickCount();
  ScheduleNextEvent();
}

Machine::~Machine() = default;

// ---- Time -----------------------------------------------------------------

bool Machine::SetTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0 || hundredths > 99)
    return false;
  // 23:59:59.50 becomes 82800 + 3540 + 59 + 0.5 = 86399.5 seconds.
  clock_.SetTimeOfDay(hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0);
  UpdateTickCount();
  if (config_.allow_host_clock) SetHostClock(hours, minutes, seconds, hundredths);
  return true;
}

void Machine::Delay(uint32_t milliseconds) {
  if (clock_.mode() == TimeMode::kWall) {
    // A delay starts now, even if the program has been slower than the PC.
    clock_.SetCostMicros(std::max(clock_.cost_micros(), clock_.NowMicros()));
  }
  uint64_t remaining = uint64_t{milliseconds} * 1000;
  while (remaining > 0) {
    uint64_t cost = clock_.cost_micros();
    uint64_t step = remaining;
    // Ends the step at the next event so that the host is served during a long delay. In virtual
    // time without a host next_event_ is the maximum value, and one step covers the whole delay.
    if (next_event_ > cost) step = std::min(step, next_event_ - cost);
    remaining -= step;
    Tick(step);
  }
  if (clock_.mode() == TimeMode::kWall) {
    uint64_t wall = clock_.NowMicros();
    // Slow lets a lead of up to 30 ms stand, so without this sleep a delay of 20 ms could return
    // at once.
    if (clock_.cost_micros() > wall) SleepMicros(clock_.cost_micros() - wall);
  }
}

// Only charges the time; in wall time the sleep comes from Slow, once the lead has grown large
// enough.
void Machine::ReleaseTimeSlice() { Tick(kIdleQuantum); }

void Machine::Tone(uint32_t hz, uint32_t milliseconds) {
  // Recorded before the delay, so a host served while the tone lasts already finds it in tones().
  tones_.emplace_back(hz, milliseconds);
  Delay(milliseconds);
}

void Machine::SetHost(Host* host) {
  host_ = host;
  // Makes the host due at once: the next charged operation calls it instead of waiting a full
  // interval.
  next_service_ = NowMicros();
  ScheduleNextEvent();
}

void Machine::SleepMicros(uint64_t micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void Machine::ScheduleNextEvent() {
  uint64_t cost = clock_.cost_micros();
  if (clock_.mode() == TimeMode::kWall) {
    // Needed even without a host, because pacing against the wall is checked in Slow.
    next_event_ = cost + kWallCheckMicros;
  } else {
    // A service time already past becomes cost + 1, so the next charged operation enters Slow.
    // Without a host there is nothing to do, and the threshold is out of reach.
    next_event_ = host_ ? std::max(next_service_, cost + 1) : std::numeric_limits<uint64_t>::max();
  }
}

void Machine::Slow() {
  if (clock_.running_ahead()) {
    if (clock_.LeadMicros() > kMaxStartLeadMicros) clock_.FollowWall();
  } else if (clock_.mode() == TimeMode::kWall) {
    uint64_t wall = clock_.NowMicros();
    uint64_t cost = clock_.cost_micros();
    // Sleeps off the whole lead, not just the part above the slack: 31 ms ahead means one sleep of
    // 31 ms, after which another 30 ms of work can run unbroken.
    if (cost > wall + kPaceSlackMicros)
      SleepMicros(cost - wall);
    else if (cost < wall)
      clock_.SetCostMicros(wall);  // never race to catch up after a stall
  }
  // Service may itself use operations that charge time and so come back here; in_service_ keeps it
  // from being called within itself.
  if (host_ && !in_service_ && NowMicros() >= next_service_) {
    next_service_ = NowMicros() + host_->ServiceIntervalMicros();
    // Service may call Terminate, which throws; the destructor clears the flag on that way out
    // too.
    struct Guard {
      bool& flag;
      ~Guard() { flag = false; }
    } guard{in_service_};
    in_service_ = true;
    // Moves the threshold on before the call; with the old one still in place, each charged
    // operation inside Service would enter Slow again.
    ScheduleNextEvent();
    host_->Service(*this);
  }
  ScheduleNextEvent();
}

// ---- Memory ------------------------------------------------------------------

uint16_t Machine::BdaWord(uint16_t offset) const {
  // Low byte first, as on the PC. Even an offset of 0xFFFF stays inside memory_: its second byte
  // lies at 0x400 + 0x10000 = 0x10400.
  return static_cast<uint16_t>(memory_[kBda + offset] | memory_[kBda + offset + 1] << 8);
}

void Machine::SetBdaWord(uint16_t offset, uint16_t value) {
  memory_[kBda + offset] = static_cast<uint8_t>(value);
  memory_[kBda + offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The bytes in memory go stale as the clock moves, so whoever reads them must call this first, as
// Peek does.
void Machine::UpdateTickCount() {
  uint32_t ticks = clock_.TicksSinceMidnight();
  for (int i = 0; i < 4; ++i)
    memory_[kBda + kBdaTicks + i] = static_cast<uint8_t>(ticks >> (8 * i));
}

uint32_t Machine::BiosTickCount() {
  UpdateTickCount();
  return clock_.TicksSinceMidnight();
}

uint8_t Machine::Peek(uint16_t segment, uint16_t offset) {
  uint32_t a = Linear(segment, offset);
  // The four tick bytes lie at 0x46C to 0x46F; kBdaMidnight is the first offset after them.
  if (a >= kBda + kBdaTicks && a < kBda + kBdaMidnight) UpdateTickCount();
  if (a >= 0xA0000 && a < 0xB0000 && vga_.MapsSegmentA000()) return vga_.ReadWindow(a - 0xA0000);
  return memory_[a];
}

void Machine::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  uint32_t a = Linear(segment, offset);
  if (a >= 0xA0000 && a < 0xC0000) {
    if (a < 0xB0000) {
      if (vga_.MapsSegmentA000())
        vga_.WriteWindow(a - 0xA0000, value);
      else
        memory_[a] = value;
      return;
    }
    // Covers both text segments and their hidden pages, 0xB0000 to 0xBFFFF. Writing the value
    // already there does not count as a change.
    if (memory_[a] != value) ++screen_generation_;
  }
  memory_[a] = value;
}

uint16_t Machine::PeekWord(uint16_t segment, uint16_t offset) {
  // The offset wraps within the segment: a word at offset 0xFFFF takes its high byte from offset
  // 0, not from the next linear address.
  return static_cast<uint16_t>(Peek(segment, offset) |
                               Peek(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void Machine::PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Poke(segment, offset, static_cast<uint8_t>(value));
  Poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) Poke(segment, static_cast<uint16_t>(offset + i), data[i]);
}

void Machine::PeekBlock(uint16_t segment, uint16_t offset, uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) data[i] = Peek(segment, static_cast<uint16_t>(offset + i));
}

// ---- Keyboard ------------------------------------------------------------------

namespace {

// Ring bounds as the data area holds them, kept sane so a program that
// scribbles on them cannot send us outside the data area.
void SaneRing(uint16_t& start, uint16_t& end) {
  // Repairs only the caller's copies and replaces both bounds together; the data area keeps what
  // the program wrote.
  if (start >= end || end > 0x100 || (start & 1) || (end & 1))
    start = kKeyRingStart, end = kKeyRingEnd;
}

}  // namespace

bool Machine::PushKeyWord(uint16_t key) {
  uint16_t start = BdaWord(kBdaKeyStart), end = BdaWord(kBdaKeyEnd);
  SaneRing(start, end);
  uint16_t head = BdaWord(kBdaKeyHead), tail = BdaWord(kBdaKeyTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  // With the default bounds a tail of 0x3C gives 0x3E, which is the end, so the next slot is 0x1E.
  if (next >= end) next = start;
  if (next == head) return false;  // full: the BIOS beeps and drops the key
  SetBdaWord(tail, key);
  SetBdaWord(kBdaKeyTail, next);
  // A key ends the idle spell, so the program gets its quick polls back before it naps again.
  empty_polls_ = 0;
  return true;
}

int Machine::KeysBuffered() {
  uint16_t start = BdaWord(kBdaKeyStart), end = BdaWord(kBdaKeyEnd);
  SaneRing(start, end);
  int head = BdaWord(kBdaKeyHead), tail = BdaWord(kBdaKeyTail);
  int size = end - start;
  // Head 0x3A and tail 0x20 give -26, which the second modulo turns into 6 bytes, or 3 keys, in a
  // ring of 32 bytes.
  return ((tail - head) % size + size) % size / 2;
}

bool Machine::KeyAvailable() {
  if (BdaWord(kBdaKeyHead) != BdaWord(kBdaKeyTail)) {
    empty_polls_ = 0;
    Tick(kPortCost);
    return true;
  }
  // Charging the poll may run the host, which may push a key; hence the second look at the ring
  // below.
  Tick(kIdleQuantum);
  if (BdaWord(kBdaKeyHead) != BdaWord(kBdaKeyTail)) {
    empty_polls_ = 0;
    return true;
  }
  // An unpaced start-up polls as in virtual time: its waits cost nothing.
  if (clock_.mode() == TimeMode::kWall && !clock_.running_ahead() &&
      ++empty_polls_ >= kPollsBeforeNap) {
    // Gives null when there is no host as well as when the host cannot sleep by itself; both cases
    // take the fixed nap.
    auto* sleeper = dynamic_cast<IdleSleeper*>(host_);
    if (sleeper == nullptr) {
      SleepMicros(kNapMicros);
      return false;
    }
    // Nothing to do until something changes: sleep until then, as a DOS
    // multitasker did; then the host reads the key that may have woken us.
    sleeper->SleepWhileIdle(*this);
    // The sleep charged nothing to the cost account, so Slow is called directly to catch up with
    // the wall and to serve the host if it is due.
    Slow();
    if (BdaWord(kBdaKeyHead) != BdaWord(kBdaKeyTail)) {
      empty_polls_ = 0;
      return true;
    }
  }
  return false;
}

uint16_t Machine::ReadKeyWord() {
  while (!KeyAvailable()) {
    // In virtual time only a host can bring keys; without one the wait
    // could never end, so end the run instead of hanging.
    if (!host_ && clock_.mode() == TimeMode::kVirtual) Terminate(255);
  }
  uint16_t start = BdaWord(kBdaKeyStart), end = BdaWord(kBdaKeyEnd);
  SaneRing(start, end);
  uint16_t head = BdaWord(kBdaKeyHead);
  uint16_t key = BdaWord(head);
  uint16_t next = static_cast<uint16_t>(head + 2);
  if (next >= end) next = start;
  // Only the head moves; the word itself stays in the data area until a later key overwrites it.
  SetBdaWord(kBdaKeyHead, next);
  return key;
}

// ---- Video ---------------------------------------------------------------------

void Machine::SetVideoMode(uint8_t mode) {
  // The top bit is dropped, so 0x83 acts as 3 and the screen is cleared all the same.
  mode &= 0x7F;
  if (mode == 0) mode = 1;
  if (mode == 2) mode = 3;
  if (mode != 1 && mode != 3 && mode != 7) mode = 3;
  int columns = mode == 1 ? 40 : 80;
  // Must be stored before ScreenSegment() is called below, which reads the mode back from here.
  memory_[kBda + kBdaVideoMode] = mode;
  SetBdaWord(kBdaColumns, static_cast<uint16_t>(columns));
  // 40 x 25 cells take 2000 bytes and 80 x 25 take 4000; the page sizes round these up to 2048 and
  // 4096.
  SetBdaWord(kBdaPageSize, mode == 1 ? 0x800 : 0x1000);
  SetBdaWord(kBdaPageOffset, 0);
  for (int page = 0; page < 8; ++page)
    SetBdaWord(static_cast<uint16_t>(kBdaCursorPos + 2 * page), 0);
  memory_[kBda + kBdaActivePage] = 0;
  SetBdaWord(kBdaCrtcBase, mode == 7 ? 0x3B4 : 0x3D4);
  memory_[kBda + kBdaRows] = kRows - 1;
  SetBdaWord(kBdaCharHeight, 16);
  uint32_t base = Linear(ScreenSegment(), 0);
  // Clears all 32 KB, hidden pages included, while ConsoleClear blanks only the visible page.
  for (uint32_t i = 0; i < kScreenBytes; i += 2) {
    memory_[base + i] = ' ';
    memory_[base + i + 1] = 0x07;
  }
  ++screen_generation_;
  vga_.ResetForMode(mode);
  LoadRomFont();
  SetCursorShape(6, 7);
  SetCursorPosition(0, 0);
}

uint8_t Machine::VideoMode() { return memory_[kBda + kBdaVideoMode]; }

// A program can poke any column count into the data area; whatever is not 40 counts as 80, which
// keeps cell addresses inside screen memory.
int Machine::ScreenColumns() { return BdaWord(kBdaColumns) == 40 ? 40 : 80; }

uint16_t Machine::ScreenSegment() { return VideoMode() == 7 ? 0xB000 : 0xB800; }

void Machine::SetCursorShape(uint8_t start_line, uint8_t end_line) {
  if (start_line != cursor_start_ || end_line != cursor_end_) ++screen_generation_;
  cursor_start_ = start_line;
  cursor_end_ = end_line;
  // The end line is the low byte: start 0x0E and end 0x0F read back as the word 0x0E0F.
  memory_[kBda + kBdaCursorShape] = end_line;
  memory_[kBda + kBdaCursorShape + 1] = start_line;
}

void Machine::SetCursorPosition(uint8_t column, uint8_t row) {
  if (column != cursor_column_ || row != cursor_row_) ++screen_generation_;
  cursor_column_ = column;
  cursor_row_ = row;
  memory_[kBda + kBdaCursorPos] = column;
  memory_[kBda + kBdaCursorPos + 1] = row;
}

bool Machine::CursorVisible() const {
  if (cursor_start_ & 0x20) return false;
  // Only the low five bits are scan lines: 6 to 7 shows a cursor, 8 to 7 shows none.
  return (cursor_start_ & 0x1F) <= (cursor_end_ & 0x1F);
}

void Machine::LoadRomFont() { vga_.LoadFont(RomFont(), 256, 16, 0); }

const uint8_t* Machine::RomFont() { return kRomFont8x16; }

uint8_t Machine::ScreenChar(int column, int row) {
  if (column < 0 || column >= ScreenColumns() || row < 0 || row >= kRows) return 0;
  // Cell (5, 2) with 80 columns lies at (2 * 80 + 5) * 2 = 330; the attribute is the byte after
  // it.
  return memory_[Linear(ScreenSegment(), 0) + (row * ScreenColumns() + column) * 2];
}

uint8_t Machine::ScreenAttr(int column, int row) {
  if (column < 0 || column >= ScreenColumns() || row < 0 || row >= kRows) return 0;
  return memory_[Linear(ScreenSegment(), 0) + (row * ScreenColumns() + column) * 2 + 1];
}

// ---- Console -------------------------------------------------------------------

void Machine::ConsoleClear() {
  uint32_t base = Linear(ScreenSegment(), 0);
  int cells = ScreenColumns() * kRows;
  for (int i = 0; i < cells; ++i) {
    memory_[base + 2 * i] = ' ';
    memory_[base + 2 * i + 1] = 0x07;
  }
  ++screen_generation_;
  SetCursorPosition(0, 0);
}

void Machine::ConsoleGotoXY(int column, int row) {
  column = std::clamp(column, 1, ScreenColumns());
  row = std::clamp(row, 1, kRows);
  SetCursorPosition(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1));
}

void Machine::ScrollUp() {
  uint32_t base = Linear(ScreenSegment(), 0);
  uint32_t row_bytes = static_cast<uint32_t>(ScreenColumns()) * 2;
  // Source and destination overlap, which a forward copy allows because the destination starts
  // first. The caller must raise screen_generation_.
  std::copy(memory_.begin() + base + row_bytes, memory_.begin() + base + row_bytes * kRows,
            memory_.begin() + base);
  for (uint32_t i = 0; i < row_bytes; i += 2) {
    memory_[base + row_bytes * (kRows - 1) + i] = ' ';
    memory_[base + row_bytes * (kRows - 1) + i + 1] = 0x07;
  }
}

void Machine::ConsoleWrite(const std::string& text, uint8_t attribute) {
  int columns = ScreenColumns();
  int col = cursor_column_, row = cursor_row_;
  uint32_t base = Linear(ScreenSegment(), 0);
  // Unsigned, so characters above 127 reach screen memory as their byte values.
  for (unsigned char c : text) {
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      col = 0;
      ++row;
    } else {
      uint32_t at = base + (row * columns + col) * 2;
      memory_[at] = c;
      memory_[at + 1] = attribute;
      ++col;
    }
    // Wraps as soon as the last column is filled, so a line of exactly 80 characters followed by a
    // newline leaves an empty row.
    if (col >= columns) {
      col = 0;
      ++row;
    }
    // Checked after each character, so the next one is written to a row that exists.
    if (row >= kRows) {
      ScrollUp();
      row = kRows - 1;
    }
  }
  ++screen_generation_;
  SetCursorPosition(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

// ---- Run control -----------------------------------------------------------------

void Machine::Terminate(int code) {
  // Pending print output goes out and the terminal is restored before the throw, so both are done
  // whoever catches it.
  printer_.Flush();
  if (host_) host_->Restore();
  throw Terminated{code};
}

}  // namespace pc
