/*
 * Shows the machine's screen on a curses terminal and feeds the user's keys and clicks back to it.
 * Open picks a terminal type and OpenOn sets up curses; from then on Service is the regular step,
 * reading input before it draws, while SleepWhileIdle waits for input and keeps blinking cells
 * moving. Stop signals are only noted by the handler and acted on in the next Service. Restore
 * gives the terminal back once, and the signal handlers have their own prepared copy of what that
 * takes.
 */
#include "host/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/terminal_keys.h"
#include "host/terminal_mouse.h"

namespace host {
namespace {

// Signal handlers can reach nothing but process-wide state, so what they
// need lives here, filled in before they are installed. Only one terminal
// is ever taken over at a time.
struct EmergencyRestore {
  // A negative descriptor means there is nothing to restore; RestoreTerminalNow then does nothing.
  int fd = -1;
  // The sequences are copied here beforehand because a signal handler may neither allocate memory
  // nor call curses.
  char bytes[256] = {};
  size_t length = 0;
  struct termios modes;
  bool have_modes = false;
};
EmergencyRestore g_restore;
volatile std::sig_atomic_t g_stop_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Uses only write and tcsetattr, which POSIX allows in a signal handler.
void RestoreTerminalNow() {
  if (g_restore.fd < 0) return;
  if (g_restore.length > 0) {
    ssize_t ignored = write(g_restore.fd, g_restore.bytes, g_restore.length);
    (void)ignored;
  }
  if (g_restore.have_modes) tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
}

void OnStopSignal(int signal) {
  // The first signal is just recorded, leaving Service to end the program in order. A second one
  // arriving before that has worked leaves at once.
  if (g_stop_signal != 0) {
    // Asked twice: the program is not getting round to it.
    RestoreTerminalNow();
    // Unlike exit, _exit runs no exit handlers, which could hang inside a signal handler. The
    // status follows the shell's custom: SIGINT, number 2, gives 130.
    _exit(128 + signal);
  }
  g_stop_signal = signal;
}

void OnCrashSignal(int signal) {
  RestoreTerminalNow();
  // The handler was installed to run once; the signal now kills as usual.
  raise(signal);
}

// Reads from the current curses terminal, so that has to be set up first. A capability that is
// absent, or that would not fit whole, is left out: a sequence cut in half would garble the
// terminal.
void AppendCapability(const char* name) {
  const char* text = tigetstr(const_cast<char*>(name));
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  const size_t length = std::strlen(text);
  if (g_restore.length + length > sizeof g_restore.bytes) return;
  std::memcpy(g_restore.bytes + g_restore.length, text, length);
  g_restore.length += length;
}

// A terminal left reporting the mouse would type escape sequences into the
// shell at every click.
void AppendMouseOff() {
  const char* kmous = tigetstr(const_cast<char*>("kmous"));
  if (kmous == nullptr || kmous == reinterpret_cast<char*>(-1)) return;
  static constexpr char kOff[] = "\x1b[?1006;1000l";
  // The terminating zero is not part of what is sent.
  const size_t length = sizeof kOff - 1;
  if (g_restore.length + length > sizeof g_restore.bytes) return;
  std::memcpy(g_restore.bytes + g_restore.length, kOff, length);
  g_restore.length += length;
}

void InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStopSignal;
  for (int s : kStopSignals) sigaction(s, &action, nullptr);
  action.sa_handler = OnCrashSignal;
  // SA_RESETHAND puts the default action back before the handler runs, and SA_NODEFER leaves the
  // signal unblocked. Both are needed for the raise in OnCrashSignal to kill the process right
  // there.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kCrashSignals) sigaction(s, &action, nullptr);
}

void RemoveSignalHandlers() {
  for (int s : kStopSignals) std::signal(s, SIG_DFL);
  for (int s : kCrashSignals) std::signal(s, SIG_DFL);
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Looks a type up without disturbing curses: setupterm replaces cur_term, so the old one is put
// back on either path and the probe is freed. Passing a status pointer makes setupterm return an
// error where it would otherwise end the process.
bool TerminalTypeExists(const std::string& type) {
  int status = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(type.c_str(), -1, &status) != OK) {
    set_curterm(saved);
    return false;
  }
  del_curterm(cur_term);
  set_curterm(saved);
  return true;
}

}  // namespace

bool TerminalAvailable() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  int status = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    set_curterm(saved);
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  // tigetstr has two failure values: null for an absent capability and -1 for a name that is not a
  // string capability.
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  set_curterm(saved);
  return addressable;
}

std::string TerminalUnavailableMessage() {
  return "miralux: no terminal to show the screen in. Standard input and output must be a "
         "terminal (with TERM set to a type that can place the cursor).\n"
         "To run without a terminal, use the headless mode: miralux --headless --script FILE\n";
}

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string* error) {
  if (!TerminalAvailable()) {
    if (error) *error = TerminalUnavailableMessage();
    return nullptr;
  }
  // The user's locale says whether the terminal takes UTF-8; where it does
  // not, the screen is drawn in ASCII and the terminal's line-drawing set.
  std::setlocale(LC_ALL, "");
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const std::string type = TerminalTypeFor(term, colorterm ? colorterm : "", &TerminalTypeExists);
  return OpenOn(stdin, stdout, type, true, error);
}

std::unique_ptr<TerminalHost> TerminalHost::OpenOn(std::FILE* in, std::FILE* out,
                                                   const std::string& type, bool handle_signals,
                                                   std::string* error) {
  std::unique_ptr<TerminalHost> host(new TerminalHost);
  struct termios modes;
  const int fd = fileno(out);
  // Must come before newterm and cbreak, which change the modes; what is saved here is the state
  // the shell expects back.
  const bool have_modes = tcgetattr(fd, &modes) == 0;
  host->curses_ = newterm(type.c_str(), out, in);
  host->input_fd_ = fileno(in);
  if (host->curses_ == nullptr) {
    if (error) *error = "cannot use the terminal type \"" + type + "\"";
    // The half-built host is destroyed here; its null curses_ makes both Restore and the
    // destructor skip the curses calls.
    return nullptr;
  }
  set_term(host->curses_);
  cbreak();
  noecho();
  // Without newline translation Enter arrives as a carriage return, code 13, and stays distinct
  // from Ctrl+J.
  nonl();
  keypad(stdscr, TRUE);
  // get_wch then returns ERR when no key is waiting, which is what ends the loop in ReadKeys.
  nodelay(stdscr, TRUE);
  // An Esc byte may begin a function key's sequence; curses waits 25 ms for the rest before
  // passing it on as the Esc key.
  set_escdelay(25);
  host->screen_ = std::make_unique<TerminalScreen>();
  host->screen_->set_repertoire(TerminalScreen::RepertoireFor(type, LocaleIsUtf8()));
  // Clicks become keys (see terminal_mouse.h).
  mousemask(BUTTON1_PRESSED, nullptr);
  // With no click interval curses reports the press at once and does not wait to see whether it
  // becomes a click.
  mouseinterval(0);
  if (COLS < TerminalScreen::kWidth || LINES < TerminalScreen::kHeight) {
    // Most terminal emulators resize their window on this request; the
    // others ignore it and the screen asks the user instead.
    std::fprintf(out, "\x1b[8;%d;%dt", TerminalScreen::kHeight, TerminalScreen::kWidth);
    std::fflush(out);
  }
  if (handle_signals) {
    g_restore = EmergencyRestore{};
    g_restore.fd = fd;
    g_restore.modes = modes;
    g_restore.have_modes = have_modes;
    // The sequences are sent in this order. Leaving the alternate screen comes after the clearing,
    // so the clearing does not touch the shell's own picture.
    AppendCapability("sgr0");
    AppendCapability("clear");
    AppendCapability("cnorm");
    AppendCapability("rmkx");
    AppendCapability("rmcup");
    AppendMouseOff();
    g_stop_signal = 0;
    InstallSignalHandlers();
    host->signals_ = true;
  }
  return host;
}

TerminalHost::~TerminalHost() {
  Restore();
  if (curses_) delscreen(curses_);
}

// May be called early and again from the destructor; the flag makes the second call do nothing.
// Afterwards Service returns at once and WaitForInput no longer draws.
void TerminalHost::Restore() {
  if (restored_ || curses_ == nullptr) return;
  restored_ = true;
  set_term(curses_);
  // Terminals without an alternate screen would keep the last picture.
  attrset(A_NORMAL);
  bkgdset(' ');
  clear();
  refresh();
  curs_set(1);
  endwin();
  if (signals_) {
    RemoveSignalHandlers();
    // Cleared only once the handlers are gone, so a signal arriving earlier still finds the
    // terminal's data.
    g_restore.fd = -1;
  }
}

void TerminalHost::ReadKeys(pc::Machine& machine) {
  wint_t key;
  for (int status; (status = get_wch(&key)) != ERR;) {
    std::optional<uint16_t> word;
    if (status == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        // The resize has disturbed the picture, so the next Service draws without waiting for the
        // frame interval, even if the machine's screen is unchanged.
        force_redraw_ = true;
        screen_->Invalidate();
        continue;
      }
      if (key == KEY_MOUSE) {
        MEVENT event;
        if (getmouse(&event) == OK && (event.bstate & BUTTON1_PRESSED)) {
          // The click is judged against the screen as it is now, and one click may produce several
          // keys.
          for (uint16_t click_key : KeysForClick(CaptureScreen(machine), event.x, event.y))
            pending_keys_.push_back(click_key);
        }
        continue;
      }
      word = KeyWordForFunctionKey(static_cast<int>(key));
    } else {
      word = KeyWordForCharacter(static_cast<char32_t>(key));
    }
    if (word) pending_keys_.push_back(*word);
  }
  // The BIOS buffer holds 15 keys; the rest wait here rather than be lost.
  while (!pending_keys_.empty() && machine.PushKeyWord(pending_keys_.front())) {
    pending_keys_.pop_front();
  }
}

void TerminalHost::DrawFrame(pc::Machine& machine) {
  const uint64_t now = machine.NowMicros();
  const bool blink_visible = (now / kBlinkHalfPeriodMicros) % 2 == 0;
  const bool shows_cursor = machine.CursorVisible();
  const int mode = machine.VideoMode();
  // The cursor's position counts only while it is visible; moving a hidden cursor causes no
  // redraw.
  const bool changed =
      !drawn_once_ || force_redraw_ || screen_generation_ != machine.screen_generation() ||
      vga_generation_ != machine.vga().generation() || blink_visible != blink_visible_ ||
      shows_cursor != cursor_visible_ ||
      (shows_cursor &&
       (machine.cursor_column() != cursor_column_ || machine.cursor_row() != cursor_row_)) ||
      mode != video_mode_;
  if (!changed) return;
  drawn_once_ = true;
  force_redraw_ = false;
  screen_generation_ = machine.screen_generation();
  vga_generation_ = machine.vga().generation();
  blink_visible_ = blink_visible;
  cursor_visible_ = shows_cursor;
  cursor_column_ = machine.cursor_column();
  cursor_row_ = machine.cursor_row();
  video_mode_ = mode;
  // Set only when a frame is due to be drawn. After a quiet spell the interval has long passed, so
  // the first change appears without delay.
  last_frame_micros_ = now;
  set_term(curses_);
  if (screen_->Draw(CaptureScreen(machine), glyphs_.Get(machine), blink_visible)) {
    ++frames_drawn_;
  }
}

// Returns true when there may be input and false when the time is up.
bool TerminalHost::WaitForInput(pc::Machine& machine, uint64_t micros) {
  // Keys still waiting for room in the BIOS buffer are input already.
  if (!pending_keys_.empty()) return true;
  const uint64_t until = machine.NowMicros() + micros;
  for (;;) {
    const uint64_t now = machine.NowMicros();
    if (now >= until) return false;
    // Blinking cells change on their own: wake for the next phase.
    const uint64_t blink = (now / kBlinkHalfPeriodMicros + 1) * kBlinkHalfPeriodMicros;
    const uint64_t wake = std::min(until, blink);
    // Splits microseconds into seconds and nanoseconds: 1250000 becomes 1 s and 250000000 ns.
    const timespec wait{static_cast<time_t>((wake - now) / 1'000'000),
                        static_cast<long>((wake - now) % 1'000'000) * 1000};
    pollfd input{input_fd_, POLLIN, 0};
    // A signal (Ctrl+C) interrupts the wait too: the next Service acts on it.
    if (ppoll(&input, 1, &wait, nullptr) != 0) return true;
    // Zero from ppoll is a timeout, for the blink or the end. A blink is drawn here, and the loop
    // goes on until the full time has passed.
    if (!restored_ && machine.NowMicros() >= blink) DrawFrame(machine);
  }
}

void TerminalHost::SleepWhileIdle(pc::Machine& machine) {
  pc::SleepUntilNews(machine, idle_watch_,
                     [&](uint64_t micros) { return WaitForInput(machine, micros); });
}

void TerminalHost::Service(pc::Machine& machine) {
  if (restored_) return;
  if (g_stop_signal != 0 && signals_) {
    const int signal = g_stop_signal;
    machine.Terminate(128 + signal);
  }
  set_term(curses_);
  ReadKeys(machine);
  // Keys are read first, so a resize found there sets force_redraw_ in time for this test.
  // Otherwise drawing is limited to one attempt per frame interval, however often Service is
  // called.
  if (!drawn_once_ || force_redraw_ || machine.NowMicros() - last_frame_micros_ >= kFrameMicros) {
    DrawFrame(machine);
  }
}

}  // namespace host
