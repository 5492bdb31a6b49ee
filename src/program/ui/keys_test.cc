#include "program/ui/keys.h"

#include <gtest/gtest.h>

#include "program/ui/fields.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

using testing::UiFixture;
namespace keys = testing::keys;

TEST(MapKeyTest, ControlCharactersAndScanCodes) {
  const std::pair<int, int> cases[] = {
      {0, 0},   {8, 8},   {9, 9},    {13, 13},  {25, 25}, {27, 27}, {28, 0},  {58, 0},  {59, 28},
      {68, 37}, {69, 0},  {133, 38}, {134, 39}, {72, 40}, {80, 41}, {79, 42}, {71, 43}, {82, 44},
      {83, 45}, {73, 46}, {81, 47},  {77, 48},  {75, 49}, {15, 15}, {100, 0}, {255, 0},
  };
  for (auto [value, code] : cases) EXPECT_EQ(MapKey(static_cast<uint8_t>(value)), code) << value;
}

TEST(ParseKeyNameTest, Forms) {
  const std::pair<const char*, HotKey> cases[] = {
      {"", 0},         {"A", 'A'},      {"+", '+'},      {"5", '5'},
      {"F", 'F'},      {"F1", 0x3B00},  {"F10", 0x4400}, {"FX", 58 << 8},
      {"CRI", 0x4B00}, {"CLE", 0x4D00}, {"ESC", 0},      {"AB", 0},
  };
  for (auto [name, key] : cases) EXPECT_EQ(ParseKeyName(name), key) << '"' << name << '"';
}

TEST(HotKeyLookupTest, LettersMatchInEitherCase) {
  const HotKey table[] = {'A', 'Q', 0x3B00, '5'};
  EXPECT_EQ(HotKeyLookup('q', 0, table, 4), 2);
  EXPECT_EQ(HotKeyLookup('Q', 0, table, 4), 2);
  EXPECT_EQ(HotKeyLookup(0, 0x3B, table, 4), 3);
  EXPECT_EQ(HotKeyLookup('5', 0, table, 4), 4);
  EXPECT_EQ(HotKeyLookup('5', 0x06, table, 4), 0);  // a scan code makes it another key
  EXPECT_EQ(HotKeyLookup('z', 0, table, 4), 0);
}

class KeyTest : public UiFixture {};

TEST_F(KeyTest, GetKeyReadsTheBiosBufferAndRunsTheHookFirst) {
  struct Case {
    uint16_t word;
    uint8_t character;
    uint8_t scan;
  };
  const Case cases[] = {
      {0x1E61, 'a', 0},                              // a character key: the scan code is dropped
      {keys::kF1, 0, 0x3B},                          // an extended key
      {keys::kGreyUp, 0, 0x48},                      // grey cursor block: like the keypad key
      {keys::kGreyEnd, 0, 0x4F}, {0x54E0, 0, 0x54},  // last code of the grey block
      {0x35E0, 0xE0, 0},  // 0xE0 outside the cursor block stays a character
      {0x1C0D, 13, 0},
  };
  for (const Case& c : cases) {
    int hookCalls = 0;
    p().ui.IdleHook = [&] { ++hookCalls; };
    ASSERT_TRUE(m().PushKeyWord(c.word));
    EXPECT_EQ(GetKey(p()), c.character) << std::hex << c.word;
    EXPECT_EQ(p().ui.LastScanCode, c.scan) << std::hex << c.word;
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(KeyAvailable(p()));
  }
}

TEST_F(KeyTest, PushedKeysComeBackInOrderAndAFullBufferDropsKeys) {
  for (int i = 0; i < 20; ++i) PushKey(p(), static_cast<uint8_t>('a' + i), 0);
  std::string read;
  int hookCalls = 0;
  p().ui.IdleHook = [&] { ++hookCalls; };
  while (KeyAvailable(p())) read += static_cast<char>(GetKey(p()));
  // The ring holds 16 words, one of which always stays empty.
  EXPECT_EQ(read, "abcdefghijklmno");
  EXPECT_EQ(hookCalls, 15);
  // The ring wraps: many more keys than its size still come back in order.
  for (int round = 0; round < 5; ++round) {
    PushKey(p(), 'x', 0);
    PushKey(p(), 0, 0x48);
    EXPECT_EQ(GetKey(p()), 'x');
    EXPECT_EQ(GetKey(p()), 0);
    EXPECT_EQ(p().ui.LastScanCode, 0x48);
  }
}

TEST_F(KeyTest, PushKeyIsTheNextKeyAfterOneMoreHookCall) {
  std::vector<std::string> events;
  p().ui.IdleHook = [&] { events.push_back("hook"); };
  PushKey(p(), '7', 0);
  EXPECT_EQ(GetKey(p()), '7');
  EXPECT_EQ(events, std::vector<std::string>{"hook"});
}

TEST_F(KeyTest, FlushKeysDropsEverythingWaiting) {
  int hookCalls = 0;
  p().ui.IdleHook = [&] { ++hookCalls; };
  PushKey(p(), 'a', 0);
  PushKey(p(), 0, 0x50);
  PushKey(p(), 'b', 0);
  FlushKeys(p());
  EXPECT_FALSE(KeyAvailable(p()));
  EXPECT_EQ(hookCalls, 3);
}

TEST_F(KeyTest, TheHookMayAskAQuestionOfItsOwn) {
  // The background work asks a yes/no question on its first pass; its key
  // wait runs the hook again, the user answers "y", and the outer wait then
  // gets the "x" typed after it.
  bool asked = false, answer = false;
  int depth = 0, deepest = 0;
  std::vector<uint16_t> script = {'y', 'x'};
  p().ui.IdleHook = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (m().PeekWord(0x40, 0x1A) == m().PeekWord(0x40, 0x1C) && !script.empty()) {
      m().PushKeyWord(script.front());
      script.erase(script.begin());
    }
    if (!asked) {
      asked = true;
      answer = AskYesNo(p(), 20, 10, 15, 4, 0, 7, 2, 2, false, "Scan the headers now");
    }
    --depth;
  };
  EXPECT_EQ(GetKey(p()), 'x');
  EXPECT_TRUE(asked);
  EXPECT_TRUE(answer);
  EXPECT_EQ(deepest, 2);  // the question's key wait ran the hook again
  EXPECT_TRUE(script.empty());
}

TEST_F(KeyTest, GlobalKeysAreParsedAsTheyStand) {
  SetGlobalKeys(p(), "1,2,3,4,5,6,7,8");
  ASSERT_EQ(p().ui.GlobalKeyCount, 8);
  EXPECT_EQ(p().ui.GlobalKeys[0], '1');
  EXPECT_EQ(p().ui.GlobalKeys[7], '8');
  SetGlobalKeys(p(), ",F2, 1,x");
  ASSERT_EQ(p().ui.GlobalKeyCount, 4);
  EXPECT_EQ(p().ui.GlobalKeys[0], 0);
  EXPECT_EQ(p().ui.GlobalKeys[1], 0x3C00);
  EXPECT_EQ(p().ui.GlobalKeys[2], 0);    // " 1": blanks are not removed
  EXPECT_EQ(p().ui.GlobalKeys[3], 'x');  // nor is the case changed
  SetGlobalKeys(p(), "");
  EXPECT_EQ(p().ui.GlobalKeyCount, 0);
  FreeGlobalKeys(p());
  EXPECT_EQ(m().heap().live_blocks(), 0u);
}

}  // namespace
}  // namespace miralux
