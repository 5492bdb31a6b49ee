#include "host/headless.h"

#include <gtest/gtest.h>

#include <atomic>

#include "host/headless_stand_in.h"

namespace host {
namespace {

pc::MachineConfig Config() {
  pc::MachineConfig c;
  c.home = ::testing::TempDir();
  return c;
}

// A program that reads keys and notes each with the machine time it came.
struct KeyLog {
  std::vector<uint16_t> keys;
  std::vector<uint64_t> times;
};

HeadlessSession::ProgramFunction Reader(KeyLog& log, size_t stop_after) {
  return [&log, stop_after](pc::Machine& m) {
    while (log.keys.size() < stop_after) {
      log.keys.push_back(m.ReadKeyWord());
      log.times.push_back(m.NowMicros());
    }
    return 42;
  };
}

TEST(KeyWordForNameTest, RealBiosScanCodes) {
  struct Case {
    const char* name;
    uint16_t word;
  };
  const Case cases[] = {
      {"Enter", 0x1C0D}, {"Esc", 0x011B},   {"Tab", 0x0F09},       {"Backspace", 0x0E08},
      {"Up", 0x4800},    {"Down", 0x5000},  {"Left", 0x4B00},      {"Right", 0x4D00},
      {"Home", 0x4700},  {"End", 0x4F00},   {"PgUp", 0x4900},      {"PgDn", 0x5100},
      {"Ins", 0x5200},   {"Del", 0x5300},   {"F1", 0x3B00},        {"F10", 0x4400},
      {"F11", 0x8500},   {"F12", 0x8600},   {"Ctrl+Y", 0x1519},    {"ctrl+a", 0x1E01},
      {"Alt+X", 0x2D00}, {"enter", 0x1C0D}, {"Shift+Tab", 0x0F00}, {"Space", 0x3920},
  };
  for (const Case& c : cases) {
    auto word = KeyWordForName(c.name);
    ASSERT_TRUE(word.has_value()) << c.name;
    EXPECT_EQ(*word, c.word) << c.name;
  }
  for (const char* bad : {"", "F0", "F13", "Ctrl+", "Ctrl+1", "Return", "F1x"})
    EXPECT_FALSE(KeyWordForName(bad).has_value()) << bad;
}

TEST(HeadlessSessionTest, KeysReachTheBiosBufferInOrder) {
  KeyLog log;
  HeadlessSession s(Config(), Reader(log, 5));
  ASSERT_TRUE(s.Type("aZ1"));
  ASSERT_TRUE(s.Key("F1"));
  ASSERT_TRUE(s.Key("Esc"));
  EXPECT_EQ(s.machine().KeysBuffered(), 5);  // the program has not run yet
  s.Wait(0.1);
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(s.exit_code(), 42);
  EXPECT_EQ(log.keys, (std::vector<uint16_t>{0x1E61, 0x2C5A, 0x0231, 0x3B00, 0x011B}));
}

TEST(HeadlessSessionTest, TypingMoreThanTheBufferHoldsWaitsForRoom) {
  KeyLog log;
  HeadlessSession s(Config(), Reader(log, 40));
  std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  ASSERT_TRUE(s.Type(text));
  s.Wait(0.1);
  ASSERT_EQ(log.keys.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(log.keys[i] & 0xFF, text[i]) << i;
  // The first 15 fit at once; the rest went in while the program ran.
  EXPECT_GT(log.times.back(), log.times.front());
}

TEST(HeadlessSessionTest, TimeAdvancesWithWaits) {
  KeyLog log;
  HeadlessSession s(Config(), Reader(log, 1));
  EXPECT_EQ(s.Seconds(), 0.0);
  s.Wait(2.5);
  EXPECT_GE(s.Seconds(), 2.5);
  EXPECT_LT(s.Seconds(), 2.53);
  uint32_t ticks = s.machine().BiosTickCount();
  s.Wait(10);
  EXPECT_NEAR(s.machine().BiosTickCount() - ticks, 182, 1);
  // The key typed now is read one poll later, at the current machine time.
  s.Key("Enter");
  s.Wait(0.05);
  ASSERT_EQ(log.times.size(), 1u);
  EXPECT_GE(log.times[0], 12'500'000u);
  EXPECT_LT(log.times[0], 12'530'000u);
}

TEST(HeadlessSessionTest, ScreenTextMirrorsScreenMemory) {
  HeadlessSession s(Config(), [](pc::Machine& m) {
    m.SetVideoMode(3);
    const uint8_t row0[] = {'T', 'e', 'x', 't', ' ', 0x84, 0xC4, 0xDB, 0x01, 0x7F};
    for (size_t i = 0; i < sizeof row0; ++i) m.Poke(0xB800, static_cast<uint16_t>(2 * i), row0[i]);
    m.Poke(0xB800, 2 * (80 * 24 + 79), '!');  // bottom right corner
    m.Poke(0xB800, 80 * 25 * 2, 'X');         // beyond the page: not shown
    for (;;) m.ReadKeyWord();
    return 0;
  });
  s.Wait(0.05);
  std::string screen = s.Screen();
  EXPECT_EQ(s.ScreenRow(0), "Text ä─█☺⌂");
  EXPECT_EQ(s.ScreenRow(24), std::string(79, ' ') + "!");
  EXPECT_EQ(s.ScreenRow(1), "");
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
  EXPECT_EQ(screen.find('X'), std::string::npos);
  // The character map hook replaces the code page 437 mapping.
  s.SetCharacterMap(
      [](pc::Machine&, uint8_t code) { return code == 'T' ? U'#' : static_cast<char32_t>(code); });
  EXPECT_EQ(s.ScreenRow(0).substr(0, 4), "#ext");
}

TEST(HeadlessSessionTest, WaitForSeesTextOrGivesUpAtTheLimit) {
  HeadlessSession s(Config(), [](pc::Machine& m) {
    m.ConsoleClear();
    m.Delay(3000);
    m.ConsoleWrite("ready");
    for (;;) m.ReadKeyWord();
    return 0;
  });
  EXPECT_FALSE(s.WaitFor("ready", 1.0));
  EXPECT_GE(s.Seconds(), 1.0);
  EXPECT_LT(s.Seconds(), 1.05);
  EXPECT_TRUE(s.WaitFor("ready", 5.0));
  EXPECT_GE(s.Seconds(), 3.0);
  EXPECT_LT(s.Seconds(), 3.05);
  EXPECT_FALSE(s.WaitFor("never", 2.0));
  EXPECT_FALSE(s.finished());
}

TEST(HeadlessSessionTest, ProgramEndsByTerminateOrReturnOrCrash) {
  struct Case {
    HeadlessSession::ProgramFunction program;
    int code;
  };
  const Case cases[] = {
      {[](pc::Machine& m) -> int { m.Terminate(5); }, 5},
      {[](pc::Machine& m) {
         m.Delay(100);
         return 9;
       },
       9},
      {[](pc::Machine&) -> int { throw std::runtime_error("boom"); },
       HeadlessSession::kCrashedExitCode},
  };
  for (const Case& c : cases) {
    HeadlessSession s(Config(), c.program);
    EXPECT_FALSE(s.finished());
    s.Wait(1);
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(s.exit_code(), c.code);
    // Waiting on a finished program costs nothing and changes nothing.
    double t = s.Seconds();
    s.Wait(5);
    EXPECT_EQ(s.Seconds(), t);
    EXPECT_FALSE(s.WaitFor("anything", 5));
  }
}

TEST(HeadlessSessionTest, DestroyingARunningSessionStopsTheProgram) {
  std::atomic<bool> unwound{false};
  struct Flag {
    std::atomic<bool>& f;
    ~Flag() { f = true; }
  };
  {
    HeadlessSession s(Config(), [&unwound](pc::Machine& m) {
      Flag flag{unwound};
      for (;;) m.Delay(10);  // busy forever, never reads a key
      return 0;
    });
    s.Wait(0.5);
    EXPECT_FALSE(s.finished());
  }
  EXPECT_TRUE(unwound);  // the program's stack was unwound, not abandoned
  // A session that never ran its program is destroyed too.
  bool ran = false;
  {
    HeadlessSession s(Config(), [&ran](pc::Machine&) { return ran = true, 0; });
  }
  EXPECT_FALSE(ran);
}

TEST(HeadlessSessionTest, RunsAreDeterministic) {
  auto run = [] {
    HeadlessSession s(Config(), StandInProgram);
    s.Wait(0.3);
    s.Type("det");
    s.Key("F5");
    s.Wait(0.2);
    return std::make_pair(s.Screen(), s.machine().NowMicros());
  };
  auto a = run(), b = run();
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.first.find("det<3F>"), std::string::npos);
}

}  // namespace
}  // namespace host
