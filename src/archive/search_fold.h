// Text folded for matching without regard to case and accents: "Straße",
// "STRASSE" and "strasse" fold alike, as do "č" and "c".
#pragma once

#include <string>

namespace archive {

// `text` in lower case with the letters of the national sub-sets written
// without their accents (ß as ss, ł as l, ı as i); other characters stay.
std::u32string FoldForMatching(const std::u32string& text);

// The same for a regular expression: a character after a backslash stays as
// it is, so that escapes such as \D or \W keep their meaning.
std::u32string FoldPattern(const std::u32string& pattern);

}  // namespace archive
