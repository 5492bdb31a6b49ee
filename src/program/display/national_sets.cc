/*
 * Works out which national sub-set a teletext page uses and which Unicode character a page byte
 * then stands for. PageNationalSet checks the control byte in row 25, has PageNationalOption put
 * its bits in order and looks the result up by group through NationalSetFor. TeletextUnicode takes
 * the chosen sub-set and finds the letter through NationalPosition and LettersOf. The tables are
 * constant and no state is kept, so the functions can be called in any order.
 */
#include "program/display/national_sets.h"

namespace miralux {
namespace {

// One table per sub-set, the letters of positions 0x23, 0x24, 0x40, 0x5B,
// 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E.
constexpr NationalLetters kEnglish = {U'£', U'$', U'@', U'←', U'½', U'→', U'↑',
                                      U'#', U'—', U'¼', U'‖', U'¾', U'÷'};
constexpr NationalLetters kGerman = {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^',
                                     U'_', U'°', U'ä', U'ö', U'ü', U'ß'};
constexpr NationalLetters kSwedishFinnishHungarian = {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü',
                                                      U'_', U'é', U'ä', U'ö', U'å', U'ü'};
constexpr NationalLetters kItalian = {U'£', U'$', U'é', U'°', U'ç', U'→', U'↑',
                                      U'#', U'ù', U'à', U'ò', U'è', U'ì'};
constexpr NationalLetters kFrench = {U'é', U'ï', U'à', U'ë', U'ê', U'ù', U'î',
                                     U'#', U'è', U'â', U'ô', U'û', U'ç'};
constexpr NationalLetters kPortugueseSpanish = {U'ç', U'$', U'¡', U'á', U'é', U'í', U'ó',
                                                U'ú', U'¿', U'ü', U'ñ', U'è', U'à'};
constexpr NationalLetters kCzechSlovak = {U'#', U'ů', U'č', U'ť', U'ž', U'ý', U'í',
                                          U'ř', U'é', U'á', U'ě', U'ú', U'š'};
constexpr NationalLetters kPolish = {U'#', U'ń', U'ą', U'Ƶ', U'Ś', U'Ł', U'ć',
                                     U'ó', U'ę', U'ż', U'ś', U'ł', U'ź'};
constexpr NationalLetters kTurkish = {U'₺', U'ğ', U'İ', U'Ş', U'Ö', U'Ç', U'Ü',
                                      U'Ğ', U'ı', U'ş', U'ö', U'ç', U'ü'};
constexpr NationalLetters kSerbianCroatianSlovenian = {U'#', U'Ë', U'Č', U'Ć', U'Ž', U'Đ', U'Š',
                                                       U'ë', U'č', U'ć', U'ž', U'đ', U'š'};
constexpr NationalLetters kRomanian = {U'#', U'¤', U'Ţ', U'Â', U'Ş', U'Ă', U'Î',
                                       U'ı', U'ţ', U'â', U'ş', U'ă', U'î'};
constexpr NationalLetters kEstonian = {U'#', U'õ', U'Š', U'Ä', U'Ö', U'Ž', U'Ü',
                                       U'Õ', U'š', U'ä', U'ö', U'ž', U'ü'};
constexpr NationalLetters kLettishLithuanian = {U'#', U'$', U'Š', U'ė', U'ę', U'Ž', U'č',
                                                U'ū', U'š', U'ą', U'ų', U'ž', U'į'};

// Must stay in the order of the NationalSet enumerators, since LettersOf uses their values as the
// index: kItalian is 3 and finds the fourth entry. With an entry too few the last pointer would be
// null.
constexpr const NationalLetters* kSets[kNationalSetCount] = {&kEnglish,
                                                             &kGerman,
                                                             &kSwedishFinnishHungarian,
                                                             &kItalian,
                                                             &kFrench,
                                                             &kPortugueseSpanish,
                                                             &kCzechSlovak,
                                                             &kPolish,
                                                             &kTurkish,
                                                             &kSerbianCroatianSlovenian,
                                                             &kRomanian,
                                                             &kEstonian,
                                                             &kLettishLithuanian};

// Aliases for the sub-sets that recur in kByGroup; those written out in full there occur once
// each.
constexpr NationalSet E = NationalSet::kEnglish;
constexpr NationalSet D = NationalSet::kGerman;
constexpr NationalSet S = NationalSet::kSwedishFinnishHungarian;
constexpr NationalSet I = NationalSet::kItalian;
constexpr NationalSet F = NationalSet::kFrench;
constexpr NationalSet P = NationalSet::kPortugueseSpanish;
constexpr NationalSet C = NationalSet::kCzechSlovak;

// Groups 0..4 of the designation (Western, Eastern, Western with Turkish,
// Central/South-Eastern, the Latin members of the Cyrillic group) by option
// bits; empty places of the standard's table fall back to English.
constexpr NationalSet kByGroup[5][8] = {
    {E, D, S, I, F, P, C, E},
    {NationalSet::kPolish, D, S, I, F, E, C, E},
    {E, D, S, I, F, P, NationalSet::kTurkish, E},
    {E, E, E, E, E, NationalSet::kSerbianCroatianSlovenian, E, NationalSet::kRomanian},
    {E, D, NationalSet::kEstonian, NationalSet::kLettishLithuanian, E, E, C, E},
};

// Byte 7 of row 25: bits 1..3 hold the option, bit 4 the error flag.
constexpr int kOptionControlByte = kImageRow25 + 7;

}  // namespace

// The value is not range-checked, so `set` must be one of the 13 enumerators. The reference is to
// a constant table and stays valid for the whole run.
const NationalLetters& LettersOf(NationalSet set) { return *kSets[static_cast<int>(set)]; }

// The parity bit must be gone already: 0x7B gives 9, but 0xFB matches nothing and gives -1.
int NationalPosition(uint8_t page_byte) {
  for (int i = 0; i < kNationalPositionCount; ++i) {
    if (kNationalPositions[i] == page_byte) return i;
  }
  return -1;
}

NationalSet NationalSetFor(uint8_t group, uint8_t option) {
  // Groups without a row in kByGroup get English whatever the option, which also keeps the index
  // in range.
  if (group >= 5) return E;
  // The mask keeps the column within 0..7. Group 2 with option 6 gives Turkish, while group 0 with
  // the same option gives Czech.
  return kByGroup[group][option & 7];
}

uint8_t PageNationalOption(const PageImage& image) {
  const uint8_t bits = image[kOptionControlByte];
  // Reverses the three bits, as C12 is stored lowest but counts most: control byte 0x02 gives 4
  // (French in group 0) and 0x08 gives 1 (German).
  return static_cast<uint8_t>(((bits >> 1) & 1) << 2 | ((bits >> 2) & 1) << 1 | ((bits >> 3) & 1));
}

NationalSet PageNationalSet(const PageImage& image, uint8_t group) {
  // The decoder writes bits 0..3 and the Hamming error flag in bit 4; an
  // image whose control byte says otherwise, or whose option bits came with
  // an error, keeps the German set the program has always shown.
  if (image[kOptionControlByte] & 0xF0) return NationalSet::kGerman;
  return NationalSetFor(group, PageNationalOption(image));
}

char32_t TeletextUnicode(NationalSet set, uint8_t c) {
  // Has to come first, as the comparisons below and NationalPosition work on 7 bits: 0xFB becomes
  // 0x7B, position 9, which is U'à' in the Italian set.
  c &= 0x7F;
  if (c < 0x20) return 0;
  // 0x7F is not a national position, so without this line it would come back as the control
  // character U+007F.
  if (c == 0x7F) return U'█';
  const int position = NationalPosition(c);
  // Bytes outside the 13 positions are returned unchanged as ASCII, so 0x41 is U'A' in every
  // sub-set.
  return position < 0 ? static_cast<char32_t>(c) : LettersOf(set)[position];
}

}  // namespace miralux
