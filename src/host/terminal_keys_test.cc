/*
 * Checks both key translations against tables of expected words, calling them directly with no
 * terminal or curses screen set up. Each direction has its counterpart: keys that must give an
 * exact word, and keys that must give nothing.
 */
#include "host/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace host {
namespace {

TEST(TerminalKeys, CharactersBecomeCharacterAndScanCode) {
  struct Case {
    char32_t typed;
    uint16_t word;
  };
  // Shifted and plain characters of one key share the high byte: 'a' is 0x1E61 and 'A' 0x1E41, '/'
  // is 0x352F and '?' 0x353F.
  const Case cases[] = {
      {U'\r', 0x1C0D}, {U'\n', 0x1C0D}, {0x1B, 0x011B}, {0x7F, 0x0E08}, {0x08, 0x0E08},
      {U'\t', 0x0F09}, {0x19, 0x1519},  // Ctrl+Y
      {0x01, 0x1E01},                   // Ctrl+A
      {U'a', 0x1E61},  {U'A', 0x1E41},  {U'1', 0x0231}, {U'0', 0x0B30}, {U'!', 0x0221},
      {U' ', 0x3920},  {U'z', 0x2C7A},  {U'/', 0x352F}, {U'?', 0x353F}, {U'~', 0x297E},
      {U'ä', 0x2884},  {U'Ä', 0x288E},  {U'ö', 0x2794}, {U'Ö', 0x2799}, {U'ü', 0x1A81},
      {U'Ü', 0x1A9A},  {U'ß', 0x0CE1},  {U'é', 0x0082},  // on no German key: scan code 0
  };
  for (const Case& c : cases) {
    const auto word = KeyWordForCharacter(c.typed);
    // Must stop the test, since the next line reads the value. The cast prints the code point as a
    // number.
    ASSERT_TRUE(word.has_value()) << "U+" << std::hex << uint32_t(c.typed);
    EXPECT_EQ(*word, c.word) << "U+" << std::hex << uint32_t(c.typed);
  }
}

TEST(TerminalKeys, CharactersThePcCannotShowAreDropped) {
  // The control codes here lie outside Ctrl+A to Ctrl+Z. The smiley does exist in code page 437,
  // but as a picture for a control code, so it is refused as well; the euro sign and the check
  // mark have no code there.
  for (char32_t c : {char32_t{0x1C}, char32_t{0x1F}, char32_t{0x00}, U'€', U'☺', U'✓'}) {
    EXPECT_FALSE(KeyWordForCharacter(c).has_value()) << "U+" << std::hex << uint32_t(c);
  }
}

TEST(TerminalKeys, FunctionKeysBecomeExtendedKeys) {
  struct Case {
    int key;
    uint16_t word;
  };
  // Covers both ends of the F1 to F10 run, the jump to F11 and the first shifted key, where an
  // offset mistake would show.
  const Case cases[] = {
      {KEY_UP, 0x4800},    {KEY_DOWN, 0x5000},      {KEY_LEFT, 0x4B00},  {KEY_RIGHT, 0x4D00},
      {KEY_HOME, 0x4700},  {KEY_END, 0x4F00},       {KEY_PPAGE, 0x4900}, {KEY_NPAGE, 0x5100},
      {KEY_IC, 0x5200},    {KEY_DC, 0x5300},        {KEY_F(1), 0x3B00},  {KEY_F(5), 0x3F00},
      {KEY_F(10), 0x4400}, {KEY_F(11), 0x8500},     {KEY_F(12), 0x8600}, {KEY_F(13), 0x5400},
      {KEY_ENTER, 0x1C0D}, {KEY_BACKSPACE, 0x0E08}, {KEY_BTAB, 0x0F00},  {KEY_A1, 0x4700},
      {KEY_C3, 0x5100},
  };
  for (const Case& c : cases) {
    const auto word = KeyWordForFunctionKey(c.key);
    ASSERT_TRUE(word.has_value()) << c.key;
    EXPECT_EQ(*word, c.word) << c.key;
  }
  // curses reports a window resize and mouse events through the same codes as keys, and neither
  // may reach the program as a key.
  EXPECT_FALSE(KeyWordForFunctionKey(KEY_RESIZE).has_value());
  EXPECT_FALSE(KeyWordForFunctionKey(KEY_MOUSE).has_value());
}

}  // namespace
}  // namespace host
