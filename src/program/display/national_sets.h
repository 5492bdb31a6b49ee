// The thirteen Latin national option sub-sets of teletext: which letter each
// of the 13 national positions of a page shows, and which sub-set a page
// uses by the national option bits C12..C14 of its header.
#pragma once

#include <array>
#include <cstdint>

#include "program/acquisition/acquisition_state.h"

namespace miralux {

enum class NationalSet : uint8_t {
  kEnglish,
  kGerman,
  kSwedishFinnishHungarian,
  kItalian,
  kFrench,
  kPortugueseSpanish,
  kCzechSlovak,
  kPolish,
  kTurkish,
  kSerbianCroatianSlovenian,
  kRomanian,
  kEstonian,
  kLettishLithuanian,
};

constexpr int kNationalSetCount = 13;
constexpr int kNationalPositionCount = 13;

// The page bytes whose letter depends on the sub-set, in table order.
constexpr std::array<uint8_t, kNationalPositionCount> kNationalPositions = {
    0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

using NationalLetters = std::array<char32_t, kNationalPositionCount>;

// The Unicode letters of a sub-set at the 13 positions.
const NationalLetters& LettersOf(NationalSet set);

// Index of `page_byte` (7 bits) among kNationalPositions, or -1.
int NationalPosition(uint8_t page_byte);

// The sub-set of a character set group (the designation a service may send
// in packets X/28 or M/29; 0 = Western Europe) and the option bits, as the
// number C12 * 4 + C13 * 2 + C14. Combinations that name no Latin sub-set
// fall back to English, the basic set.
NationalSet NationalSetFor(uint8_t group, uint8_t option);

// The option bits of a page image as stored in row 25 (C12, C13, C14 in bits
// 1..3 of the control byte after the subcode).
uint8_t PageNationalOption(const PageImage& image);

// The sub-set a page image uses within character set group `group`. An
// image without valid option bits (a Hamming error, or control bytes the
// decoder did not write) is German.
NationalSet PageNationalSet(const PageImage& image, uint8_t group);

// The Unicode character of page byte `c` (parity bit removed) outside mosaic
// mode: the letters of the sub-set, ASCII elsewhere, and 0x7F the solid
// block. Attribute codes give 0.
char32_t TeletextUnicode(NationalSet set, uint8_t c);

}  // namespace miralux
