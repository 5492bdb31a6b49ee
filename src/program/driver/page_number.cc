/*
 * Converts page texts to 16-bit values and back, four bits per hexadecimal digit, so stepping to a
 * neighbouring page is plain arithmetic on the value. The digit helpers work on ASCII offsets, and
 * both PageText and HexByteText build on HexDigitChar.
 */
#include "program/driver/page_number.h"

#include <cctype>

namespace miralux {

uint16_t PageValue(const PageNumber& text) {
  // Placeholders such as "---" or "***" start below '0' in ASCII and give 0.
  if (text.empty() || static_cast<unsigned char>(text[0]) < '0') return 0;
  uint16_t value = 0;
  for (size_t i = 0; i < 3; ++i) {
    // Characters a short text lacks count as '0'; only malformed list lines
    // produce such texts.
    int d = i < text.size() ? static_cast<unsigned char>(text[i]) - 48 : 0;
    if (d > 9) d -= 7;
    value = static_cast<uint16_t>(value * 16 + (d & 0xFF));
  }
  return value;
}

PageNumber PageText(uint16_t value) {
  PageNumber text(3, ' ');
  text[0] = HexDigitChar(static_cast<uint8_t>((value / 256) & 0x0F));
  text[1] = HexDigitChar(static_cast<uint8_t>((value % 256) / 16));
  text[2] = HexDigitChar(static_cast<uint8_t>(value % 16));
  return text;
}

uint8_t HexDigitValue(char c) {
  int d = static_cast<unsigned char>(c) - 48;
  if (d >= 0 && d < 10) return static_cast<uint8_t>(d);
  // Clearing bit 0x20 folds the case: 'a' gives 49, then 17, then 10.
  return static_cast<uint8_t>(((static_cast<unsigned char>(c) - 48) & 0xDF) - 7);
}

char HexDigitChar(uint8_t value) {
  // For 10 this gives ':', and adding 7 skips ahead to 'A'.
  int c = value | 0x30;
  return static_cast<char>(c < ':' ? c : c + 7);
}

char HexDigitOrQuery(uint8_t value) { return value > 15 ? '?' : HexDigitChar(value); }

std::string HexByteText(uint8_t byte) { return {HexDigitChar(byte / 16), HexDigitChar(byte % 16)}; }

bool IsPageInputChar(char& c, char limit) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c == '*') return true;
  if (limit > '0') return c >= '0' && c <= limit;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace miralux
