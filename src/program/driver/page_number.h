// Page numbers: three-character texts ("100".."8FF", "---", "000", "   ",
// wildcards with "*") and their 16-bit values magazine*256 + tens*16 + units.
#pragma once

#include <cstdint>
#include <string>

namespace miralux {

// Kept as a std::string of at most 3 characters; comparisons are plain text
// comparisons, which give numeric order for valid page numbers.
using PageNumber = std::string;

uint16_t PageValue(const PageNumber& text);
PageNumber PageText(uint16_t value);
uint8_t HexDigitValue(char c);
char HexDigitChar(uint8_t value);
char HexDigitOrQuery(uint8_t value);
std::string HexByteText(uint8_t byte);
// Upper-cases c in place, then checks it: with a limit above '0' it accepts
// '*' and '0'..limit, otherwise '*' and any hexadecimal digit.
bool IsPageInputChar(char& c, char limit);

}  // namespace miralux
