/*
 * Turns what curses delivers into BIOS key words by two separate ways: decoded characters and
 * function key codes. A character's scan code comes from a US layout table or, for characters
 * beyond ASCII, from a short list of German keys, while its low byte is ASCII or code page 437.
 * Function keys mostly carry a zero low byte, which marks them as extended keys. The functions
 * keep no state, and nullopt means the key is to be dropped.
 */
#include "host/terminal_keys.h"

#include <curses.h>

#include "host/glyphs.h"

namespace host {
namespace {

// Make codes of the US layout's character keys, shifted or not.
uint8_t ScanCodeOfAscii(char32_t c) {
  // A scan code names the key, not the shift state, so 'A' is looked up as 'a' and both give 0x1E.
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  static constexpr struct {
    char key;
    uint8_t scan;
  } kKeys[] = {
      {'1', 0x02},  {'!', 0x02}, {'2', 0x03}, {'@', 0x03}, {'3', 0x04},  {'#', 0x04}, {'4', 0x05},
      {'$', 0x05},  {'5', 0x06}, {'%', 0x06}, {'6', 0x07}, {'^', 0x07},  {'7', 0x08}, {'&', 0x08},
      {'8', 0x09},  {'*', 0x09}, {'9', 0x0A}, {'(', 0x0A}, {'0', 0x0B},  {')', 0x0B}, {'-', 0x0C},
      {'_', 0x0C},  {'=', 0x0D}, {'+', 0x0D}, {'q', 0x10}, {'w', 0x11},  {'e', 0x12}, {'r', 0x13},
      {'t', 0x14},  {'y', 0x15}, {'u', 0x16}, {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A},
      {'{', 0x1A},  {']', 0x1B}, {'}', 0x1B}, {'a', 0x1E}, {'s', 0x1F},  {'d', 0x20}, {'f', 0x21},
      {'g', 0x22},  {'h', 0x23}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26},  {';', 0x27}, {':', 0x27},
      {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {'z', 0x2C},
      {'x', 0x2D},  {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30}, {'n', 0x31},  {'m', 0x32}, {',', 0x33},
      {'<', 0x33},  {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},  {' ', 0x39},
  };
  for (const auto& key : kKeys) {
    if (static_cast<char32_t>(key.key) == c) return key.scan;
  }
  // Not reached for printable ASCII or Ctrl letters, since the table covers all of them.
  return 0;
}

// Keys of a German keyboard that the US layout lacks, where they sit.
uint8_t ScanCodeOfGermanKey(char32_t c) {
  switch (c) {
    case U'ä':
    case U'Ä':
      return 0x28;
    case U'ö':
    case U'Ö':
      return 0x27;
    case U'ü':
    case U'Ü':
      return 0x1A;
    case U'ß':
      return 0x0C;
    case U'§':
      return 0x04;
    case U'°':
      return 0x29;
    default:
      // The character is still delivered, just without a key: é becomes 0x0082.
      return 0;
  }
}

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

}  // namespace

std::optional<uint16_t> KeyWordForCharacter(char32_t c) {
  // These come before the Ctrl range below, which includes them: there Enter (0x0D) would become
  // Ctrl+M with scan code 0x32. The price is that Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M cannot be told
  // from Backspace, Tab and Enter.
  switch (c) {
    case '\r':
    case '\n':
      return Word(0x1C, 0x0D);
    case 0x1B:
      return Word(0x01, 0x1B);
    case 0x08:
    case 0x7F:  // what most terminals send for Backspace
      return Word(0x0E, 0x08);
    case '\t':
      return Word(0x0F, 0x09);
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {  // Ctrl+A .. Ctrl+Z
    // Ctrl+Y arrives as 0x19, which leads back to 'y' and scan code 0x15, so the word is 0x1519.
    return Word(ScanCodeOfAscii(U'a' + c - 1), static_cast<uint8_t>(c));
  }
  // Leaves out 0 and 0x1C to 0x1F, which no case above took.
  if (c < 0x20) return std::nullopt;
  if (c < 0x7F) return Word(ScanCodeOfAscii(c), static_cast<uint8_t>(c));
  const auto code = UnicodeToCp437(c);
  // Code page 437 has pictures for the control codes, but typing them would
  // be read as control keys: only the upper half counts as characters.
  if (!code || *code < 0x80) return std::nullopt;
  // For ä the code is 0x84 and the key 0x28, giving 0x2884.
  return Word(ScanCodeOfGermanKey(c), *code);
}

std::optional<uint16_t> KeyWordForFunctionKey(int key) {
  switch (key) {
    case KEY_UP:
      return Word(0x48, 0);
    case KEY_DOWN:
      return Word(0x50, 0);
    case KEY_LEFT:
      return Word(0x4B, 0);
    case KEY_RIGHT:
      return Word(0x4D, 0);
    case KEY_HOME:
    // KEY_A1, KEY_A3, KEY_C1 and KEY_C3 are the corners of the keypad, which double as Home, PgUp,
    // End and PgDn.
    case KEY_A1:
      return Word(0x47, 0);
    case KEY_END:
    case KEY_C1:
      return Word(0x4F, 0);
    case KEY_PPAGE:
    case KEY_A3:
      return Word(0x49, 0);
    case KEY_NPAGE:
    case KEY_C3:
      return Word(0x51, 0);
    case KEY_IC:
      return Word(0x52, 0);
    case KEY_DC:
      return Word(0x53, 0);
    // Enter and Backspace keep their character, so programs see the same word as from
    // KeyWordForCharacter.
    case KEY_ENTER:
      return Word(0x1C, 0x0D);
    case KEY_BACKSPACE:
      return Word(0x0E, 0x08);
    case KEY_BTAB:
      return Word(0x0F, 0);  // Shift+Tab
    default:
      break;
  }
  // F1 to F10 have consecutive scan codes, 0x3B to 0x44, so F5 gives 0x3F00. F11 and F12 lie
  // outside that run and need their own lines.
  if (key >= KEY_F(1) && key <= KEY_F(10)) return Word(0x3B + (key - KEY_F(1)), 0);
  if (key == KEY_F(11)) return Word(0x85, 0);
  if (key == KEY_F(12)) return Word(0x86, 0);
  // Terminals report Shift+F1..F12 as F13..F24.
  if (key >= KEY_F(13) && key <= KEY_F(22)) return Word(0x54 + (key - KEY_F(13)), 0);
  if (key == KEY_F(23)) return Word(0x87, 0);
  if (key == KEY_F(24)) return Word(0x88, 0);
  return std::nullopt;
}

}  // namespace host
