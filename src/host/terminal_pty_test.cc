// The terminal front end on a pseudo-terminal, as a user's terminal sees it:
// the bytes it sends for each kind of terminal, the window size request, what
// is left after the end, and mouse clicks turned into keys.
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/glyphs.h"
#include "host/terminal_host.h"

namespace host {
namespace {

class PtyTerminal {
 public:
  PtyTerminal(const char* type, const char* locale, int columns = 80, int lines = 25) {
    std::setlocale(LC_ALL, locale);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(lines);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    std::string error;
    host_ = TerminalHost::OpenOn(in_, out_, type, false, &error);
    pc::MachineConfig config;
    config.home = testing::TempDir();
    machine_ = std::make_unique<pc::Machine>(config);
    if (host_) machine_->SetHost(host_.get());
  }
  ~PtyTerminal() {
    if (machine_) machine_->SetHost(nullptr);
    host_.reset();
    for (std::FILE* f : {in_, out_})
      if (f) std::fclose(f);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  bool ok() const { return host_ != nullptr; }
  TerminalHost& host() { return *host_; }
  pc::Machine& machine() { return *machine_; }

  // Everything the terminal has received so far.
  const std::string& Output() {
    std::fflush(out_);
    char buffer[4096];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;)
      output_.append(buffer, static_cast<size_t>(n));
    return output_;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    usleep(20000);
  }
  void Write(int column, int row, const std::string& text, uint8_t attr = 0x07) {
    for (unsigned char c : text)
      machine_->PokeWord(0xB800, static_cast<uint16_t>((row * 80 + column++) * 2),
                         static_cast<uint16_t>(c | attr << 8));
  }
  // A font in which codes 1..4 are redrawn as mosaics.
  void LoadMosaicFont() {
    std::vector<uint8_t> font(pc::Machine::RomFont(), pc::Machine::RomFont() + 256 * 16);
    const uint8_t shapes[4][3] = {{0xFF, 0x00, 0x00},   // the top third
                                  {0xF0, 0xF0, 0xF0},   // the left column
                                  {0x0F, 0xFF, 0xFF},   // all but the top left
                                  {0xF0, 0x0F, 0xF0}};  // a zigzag
    for (int g = 0; g < 4; ++g)
      for (int line = 0; line < 16; ++line)
        font[(1 + g) * 16 + line] = shapes[g][line < 5 ? 0 : line < 11 ? 1 : 2];
    machine_->vga().LoadFont(font.data(), 256, 16);
  }

 private:
  int master_ = -1, slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<TerminalHost> host_;
  std::unique_ptr<pc::Machine> machine_;
  std::string output_;
};

// Code points of UTF-8 text; -1 for a broken sequence.
std::vector<int32_t> CodePoints(const std::string& text) {
  std::vector<int32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      points.push_back(-1);
      ++i;
      continue;
    }
    int32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(c);
    i += extra + 1;
  }
  return points;
}

void DrawTestScreen(PtyTerminal& t) {
  t.LoadMosaicFont();
  t.Write(0, 0, "\xC9\xCD\xCD\xBB Gr\x81\xE1\x65 \x84\x94\x81 \xF8 \x01\x02\x03\x04 \xB0\xB1\xDB");
  t.Write(0, 1, "\xBA  \xBA plain text");
  t.host().DrawFrame(t.machine());
}

TEST(TerminalOnPtyTest, EachTerminalGetsCharactersItCanDraw) {
  struct Case {
    const char* type;
    const char* locale;
    // Which code points may reach the terminal.
    bool (*allowed)(int32_t);
    const char* repertoire;
  } cases[] = {
      // A VT100, and any terminal in a C locale: bytes of ASCII, frames and
      // blocks from the terminal's own line-drawing set.
      {"vt100", "C.UTF-8", [](int32_t c) { return c >= 0 && c < 0x80; }, "ascii"},
      {"xterm-256color", "C", [](int32_t c) { return c >= 0 && c < 0x80; }, "ascii"},
      // The Linux console: its fonts hold code page 437, no sextants or
      // quadrants.
      {"linux", "C.UTF-8",
       [](int32_t c) { return c >= 0 && (c < 0x80 || UnicodeToCp437(c).has_value()); }, "blocks"},
  };
  for (const Case& c : cases) {
    PtyTerminal t(c.type, c.locale);
    ASSERT_TRUE(t.ok()) << c.type;
    DrawTestScreen(t);
    const std::string& out = t.Output();
    ASSERT_NE(out.find("plain text"), std::string::npos) << c.type;
    for (int32_t point : CodePoints(out))
      EXPECT_TRUE(c.allowed(point)) << c.type << " " << c.locale << ": U+" << std::hex << point;
    if (std::string(c.repertoire) == "ascii") {
      // Frames drawn with the line-drawing set: q is the horizontal line.
      EXPECT_NE(out.find("lqqk"), std::string::npos) << c.type << " " << c.locale;
      EXPECT_NE(out.find("Gruse aou"), std::string::npos) << c.type << " " << c.locale;
    } else {
      // The mosaics as half and full blocks: top third, left column, all
      // but a corner.
      EXPECT_NE(out.find("\u2580\u258C\u2588"), std::string::npos) << out;
      EXPECT_NE(out.find("Grüße äöü"), std::string::npos);
    }
  }
  // A terminal emulator with a UTF-8 locale still gets the sextants.
  PtyTerminal full("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(full.ok());
  DrawTestScreen(full);
  if (wcwidth(0x1FB00) == 1) {
    EXPECT_NE(full.Output().find("\U0001FB02"), std::string::npos) << full.Output();
  }
}

TEST(TerminalOnPtyTest, ASmallTerminalIsAskedToGrowBeforeTheUserIs) {
  const std::string request = "\x1b[8;25;80t";
  PtyTerminal small("xterm-256color", "C.UTF-8", 60, 20);
  ASSERT_TRUE(small.ok());
  small.host().DrawFrame(small.machine());
  const std::string& out = small.Output();
  const size_t asked = out.find(request);
  ASSERT_NE(asked, std::string::npos);
  const size_t message = out.find("Please make this window");
  ASSERT_NE(message, std::string::npos);
  EXPECT_LT(asked, message);

  PtyTerminal big("xterm-256color", "C.UTF-8", 80, 25);
  ASSERT_TRUE(big.ok());
  big.host().DrawFrame(big.machine());
  EXPECT_EQ(big.Output().find(request), std::string::npos);
}

TEST(TerminalOnPtyTest, NothingOfTheScreenIsLeftAfterTheEnd) {
  // Neither the Linux console nor a VT100 has a second screen to go back to.
  for (const char* type : {"vt100", "linux", "xterm-256color"}) {
    PtyTerminal t(type, "C.UTF-8");
    ASSERT_TRUE(t.ok());
    t.Write(10, 12, "LEFT-BEHIND");
    t.host().DrawFrame(t.machine());
    t.host().Restore();
    const std::string& out = t.Output();
    const size_t drawn = out.rfind("LEFT-BEHIND");
    ASSERT_NE(drawn, std::string::npos) << type;
    size_t cleared = std::string::npos;
    for (const char* clear : {"\x1b[H\x1b[J", "\x1b[H\x1b[2J"}) {
      const size_t at = out.rfind(clear);
      if (at != std::string::npos && (cleared == std::string::npos || at > cleared)) cleared = at;
    }
    ASSERT_NE(cleared, std::string::npos) << type << ::testing::PrintToString(out);
    EXPECT_GT(cleared, drawn) << type;
    // After the clear only cursor moves and mode changes, no text.
    std::string rest = std::regex_replace(
        out.substr(cleared), std::regex("\x1b(\\[[0-9;?]*[A-Za-z]|[()][0-9AB]|[=>78])"), "");
    for (char ch : rest) EXPECT_FALSE(ch > ' ' && ch < 0x7F) << type << ": " << rest;
  }
}

TEST(TerminalOnPtyTest, ClicksBecomeTheKeysAUserWouldType) {
  PtyTerminal t("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(t.ok());
  t.Write(1, 4, "News 123", 0x07);
  t.Write(44, 5, "\xBA I Statistics \xBA", 0x1E);
  t.host().DrawFrame(t.machine());
  auto click = [&](int column, int row) {
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    t.Send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    t.host().Service(t.machine());
    std::vector<uint16_t> keys;
    while (t.machine().KeysBuffered() > 0) keys.push_back(t.machine().ReadKeyWord());
    return keys;
  };
  std::vector<uint16_t> page = click(7, 4);
  ASSERT_EQ(page.size(), 4u);
  EXPECT_EQ(page[0] & 0xFF, '1');
  EXPECT_EQ(page[1] & 0xFF, '2');
  EXPECT_EQ(page[2] & 0xFF, '3');
  EXPECT_EQ(page[3], 0x1C0D);
  std::vector<uint16_t> menu = click(52, 5);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0] & 0xFF, 'I');
  EXPECT_TRUE(click(2, 4).empty());
  // The terminal was asked to report clicks.
  EXPECT_NE(t.Output().find("1000h"), std::string::npos);
}

}  // namespace
}  // namespace host
