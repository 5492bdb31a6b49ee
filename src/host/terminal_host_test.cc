/*
 * Runs the terminal host without a real terminal: typed bytes go in through a pipe and the drawing
 * lands in a file. A test types or pokes text into screen memory, then serves the host directly or
 * lets the machine do it during Delay. What came of it is read back as key words, as cells of
 * curses' stdscr, or as bytes in the file. Host and machine point at each other's world only
 * between SetHost calls, so setup attaches last and teardown detaches first.
 */
#include "host/terminal_host.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

namespace host {
namespace {

// A terminal host on a pipe (the keyboard) and a file (the display).
class TerminalHostTest : public testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_EQ(pipe(keys_), 0);
    // Reading an empty pipe would otherwise block, and the tests often serve the host with nothing
    // typed.
    fcntl(keys_[0], F_SETFL, O_NONBLOCK);
    // The stream now owns this descriptor: TearDown closes it through in_ and closes only the
    // write end by hand.
    in_ = fdopen(keys_[0], "r");
    // ctest runs tests in parallel processes: each needs its own file.
    out_path_ = testing::TempDir() + "terminal_host_out_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid());
    out_ = std::fopen(out_path_.c_str(), "w+");
    // Neither a pipe nor a file has a window size, so curses takes it from these variables. They
    // are unset before the assertion, so a failed open does not leave them set.
    setenv("COLUMNS", "80", 1);
    setenv("LINES", "25", 1);
    std::string error;
    host_ = TerminalHost::OpenOn(in_, out_, "xterm-256color", handle_signals_, &error);
    unsetenv("COLUMNS");
    unsetenv("LINES");
    ASSERT_NE(host_, nullptr) << error;
    pc::MachineConfig config;
    config.home = testing::TempDir();
    machine_ = std::make_unique<pc::Machine>(config);
    machine_->SetHost(host_.get());
  }
  // The machine must drop its pointer before the host dies, and the host must go before its
  // streams are closed. The checks matter because this also runs after a SetUp that stopped
  // halfway.
  void TearDown() override {
    if (machine_) machine_->SetHost(nullptr);
    host_.reset();
    if (in_) std::fclose(in_);
    if (keys_[1] >= 0) close(keys_[1]);
    if (out_) std::fclose(out_);
    std::remove(out_path_.c_str());
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  long BytesWritten() {
    // Bytes still in the stdio buffer do not count in the file size.
    std::fflush(out_);
    struct stat st;
    fstat(fileno(out_), &st);
    return st.st_size;
  }
  std::vector<uint16_t> TakeKeys() {
    std::vector<uint16_t> words;
    while (machine_->KeysBuffered() > 0) words.push_back(machine_->ReadKeyWord());
    return words;
  }
  // Works for 80-column text only: two bytes a cell, so column 0 of row 5 is at offset 800. The
  // character is the low byte and the attribute the high one: '1' in 0x1F is stored as 0x1F31.
  void WriteScreen(int column, int row, const std::string& text, uint8_t attr) {
    for (unsigned char c : text) {
      machine_->PokeWord(0xB800, static_cast<uint16_t>((row * 80 + column++) * 2),
                         static_cast<uint16_t>(c | attr << 8));
    }
  }

  bool handle_signals_ = false;
  int keys_[2] = {-1, -1};
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::string out_path_;
  std::unique_ptr<TerminalHost> host_;
  std::unique_ptr<pc::Machine> machine_;
};

// The character curses shows at a cell, leaving the cursor where it was.
char ShownChar(int row, int column) {
  int y, x;
  // mvinch moves the cursor, and a moved cursor could make the next refresh send bytes that
  // IdleScreenCostsNoOutput would count.
  getyx(stdscr, y, x);
  const chtype shown = mvinch(row, column);
  move(y, x);
  return static_cast<char>(shown & A_CHARTEXT);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(TerminalHostTest, TypedKeysReachTheBiosBuffer) {
  struct Case {
    const char* typed;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"a", {0x1E61}},
      {"\r", {0x1C0D}},
      {"\x7f", {0x0E08}},
      {"\t", {0x0F09}},
      {"\x19", {0x1519}},
      {"\xC3\xA4\xC3\x96", {0x2884, 0x2799}},  // ä Ö typed in UTF-8
      {"\x1bOA\x1bOB\x1bOD\x1bOC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
      {"\x1bOH\x1bOF\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {0x3B00, 0x3E00, 0x3F00, 0x4400, 0x8500, 0x8600}},
      {"\x1b", {0x011B}},    // a lone Esc, after the short escape delay
      {"\xE2\x82\xAC", {}},  // the euro sign has no PC character
  };
  // Emptying the buffer after each case keeps one case's keys out of the next.
  for (const Case& c : cases) {
    Type(c.typed);
    host_->Service(*machine_);
    EXPECT_EQ(TakeKeys(), c.words) << c.typed;
  }
}

TEST_F(TerminalHostTest, KeysBeyondTheBiosBufferWaitTheirTurn) {
  // The buffer takes 15 of the 20 keys. The other five must survive until a later Service finds
  // room, each as scan code 0x2D with 'x' (0x78).
  Type(std::string(20, 'x'));
  host_->Service(*machine_);
  EXPECT_EQ(machine_->KeysBuffered(), 15);
  EXPECT_EQ(TakeKeys().size(), 15u);
  host_->Service(*machine_);
  EXPECT_EQ(TakeKeys(), std::vector<uint16_t>(5, 0x2D78));
}

TEST_F(TerminalHostTest, IdleScreenCostsNoOutput) {
  WriteScreen(0, 0, "Seite 100", 0x1F);
  host_->Service(*machine_);
  EXPECT_EQ(host_->frames_drawn(), 1u);
  EXPECT_EQ(ShownChar(0, 6), '1');
  // Measured after the first frame, so any growth comes from the idle time. Attribute 0x1F has its
  // blink bit clear, so the blink phases change nothing here either.
  const long before = BytesWritten();
  machine_->Delay(2000);  // two seconds in which the machine serves the host
  EXPECT_EQ(BytesWritten(), before) << testing::PrintToString(ReadFile(out_path_).substr(before));
  EXPECT_EQ(host_->frames_drawn(), 1u);
}

TEST_F(TerminalHostTest, BusyProgramStillShowsItsScreen) {
  // A program that counts on the screen for a second and reads no keys.
  for (int i = 0; i < 200; ++i) {
    WriteScreen(0, 5, std::to_string(i), 0x0E);
    machine_->Delay(5);
  }
  // 200 rounds of 5 ms make one second: at 20 ms a frame that is 50 frames, plus one for the
  // start. The lower bound leaves room for half of them to be missed.
  EXPECT_GE(host_->frames_drawn(), 25u);
  EXPECT_LE(host_->frames_drawn(), 51u);
  // The frame limit may have held back the last number, so it is drawn now; row 5 then starts with
  // "199".
  host_->DrawFrame(*machine_);
  EXPECT_EQ(ShownChar(5, 0), '1');
  EXPECT_EQ(ShownChar(5, 2), '9');
}

TEST_F(TerminalHostTest, BlinkingTextBlinksWithoutProgramHelp) {
  // The top bit of 0x8C is the blink bit.
  WriteScreen(0, 0, "ALARM", 0x8C);
  host_->Service(*machine_);
  int changes = 0;
  char last = ShownChar(0, 0);
  for (int step = 0; step < 200; ++step) {
    machine_->Delay(10);
    const char now = ShownChar(0, 0);
    if (now != last) ++changes;
    last = now;
  }
  // Two seconds at a half period of 267 ms: seven changes.
  EXPECT_GE(changes, 6);
  // Where in the half period the sampling starts can add or remove a change, hence one either way.
  EXPECT_LE(changes, 8);
}

TEST_F(TerminalHostTest, CursorFollowsTheProgram) {
  machine_->SetCursorShape(10, 11);
  machine_->SetCursorPosition(12, 7);
  host_->Service(*machine_);
  EXPECT_EQ(getcury(stdscr), 7);
  EXPECT_EQ(getcurx(stdscr), 12);
  machine_->SetVideoMode(1);
  // Shape and position are set again, so the check does not rest on what the mode change does to
  // the cursor.
  machine_->SetCursorShape(10, 11);
  machine_->SetCursorPosition(12, 7);
  // Longer than the 20 ms frame interval, so a new frame is due.
  machine_->Delay(30);
  EXPECT_EQ(getcurx(stdscr), 24);  // 40 columns: each cell two wide
}

class TerminalHostSignalTest : public TerminalHostTest {
 protected:
  // Runs before SetUp, which passes the flag to OpenOn.
  TerminalHostSignalTest() { handle_signals_ = true; }
};

TEST_F(TerminalHostSignalTest, TermSignalEndsTheRunAndRestoresTheTerminal) {
  host_->Service(*machine_);
  EXPECT_FALSE(isendwin());
  // Raising the signal returns here; the run ends only at the next machine operation, when Delay
  // throws.
  std::raise(SIGTERM);
  try {
    machine_->Delay(50);
    FAIL() << "the run went on";
  } catch (const pc::Terminated& t) {
    EXPECT_EQ(t.code, 128 + SIGTERM);
  }
  // The terminal must already be restored when the exception arrives, while the host still exists.
  EXPECT_TRUE(isendwin());
}

TEST_F(TerminalHostSignalTest, CrashRestoresTheTerminalBeforeDying) {
  host_->Service(*machine_);
  const long before = BytesWritten();
  // The crash happens in a child process. It must die of SIGSEGV itself, not exit with a code, so
  // the handler may not swallow the signal.
  EXPECT_EXIT(std::raise(SIGSEGV), testing::KilledBySignal(SIGSEGV), "");
  // The child's emergency restore went to the same file: it shows the
  // cursor again and leaves the alternate screen.
  const std::string restore = ReadFile(out_path_).substr(before);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos) << testing::PrintToString(restore);
  EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos) << testing::PrintToString(restore);
}

TEST_F(TerminalHostSignalTest, SecondInterruptEndsAProgramThatDoesNotListen) {
  host_->Service(*machine_);
  // No machine operation comes between the two signals, so the first is never acted on and the
  // second must end the process, with code 130.
  EXPECT_EXIT(
      {
        std::raise(SIGINT);
        std::raise(SIGINT);
      },
      testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(TerminalAvailability, NoTerminalOnStandardInputMeansNone) {
  // Standard input belongs to the whole test process, so it is saved and put back before the
  // copies are closed.
  const int saved = dup(STDIN_FILENO);
  const int null = open("/dev/null", O_RDONLY);
  dup2(null, STDIN_FILENO);
  EXPECT_FALSE(TerminalAvailable());
  dup2(saved, STDIN_FILENO);
  close(null);
  close(saved);
  EXPECT_NE(TerminalUnavailableMessage().find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace host
