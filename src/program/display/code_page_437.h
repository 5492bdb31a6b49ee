// Code page 437, the character set of the PC's built-in font and of the
// program's text files: its characters as Unicode, and the byte a Unicode
// character is written as in text output.
#pragma once

#include <cstdint>
#include <optional>

namespace miralux {

// Unicode character of a code page 437 code, with the graphic forms of the
// control codes (0x01 is a smiley, 0x7F a house) and U+0020 for code 0.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode character, if the code page has one
// (the upper half is preferred over the control codes' graphic forms).
std::optional<uint8_t> UnicodeToCp437(char32_t character);

// The byte a character is written as in a text file or to the printer: its
// code page 437 code, or for letters the code page lacks the letter without
// its accent (c for c with caron), an ASCII look-alike for the arrows and
// signs, and "?" for anything else. Never a control code, except 0x15 for
// the section sign, which code page 437 keeps there.
uint8_t Cp437TextByte(char32_t character);

}  // namespace miralux
