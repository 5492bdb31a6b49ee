#include "archive/search_fold.h"

#include <gtest/gtest.h>

#include "program/display/national_sets.h"

namespace archive {
namespace {

TEST(SearchFoldTest, EveryLetterOfEveryNationalSubsetFoldsToPlainLetters) {
  const std::u32string signs = U"#$@_^£←½→↑—¼‖¾÷§°¤¡¿₺";
  int letters = 0;
  for (int s = 0; s < miralux::kNationalSetCount; ++s) {
    for (char32_t c : miralux::LettersOf(static_cast<miralux::NationalSet>(s))) {
      if (signs.find(c) != std::u32string::npos) continue;
      ++letters;
      const std::u32string folded = FoldForMatching(std::u32string(1, c));
      ASSERT_FALSE(folded.empty());
      for (char32_t f : folded) {
        EXPECT_TRUE(f >= U'a' && f <= U'z') << "U+" << std::hex << static_cast<int>(c);
      }
    }
  }
  EXPECT_GT(letters, 100);
}

TEST(SearchFoldTest, WordsFoldAlike) {
  struct Case {
    std::u32string text, folded;
  };
  const Case cases[] = {
      {U"Straße", U"strasse"},      {U"STRASSE", U"strasse"},
      {U"Počasí", U"pocasi"},       {U"Été", U"ete"},
      {U"Łódź", U"lodz"},           {U"İstanbul ışık", U"istanbul isik"},
      {U"Ƶuraw 25°", U"zuraw 25°"},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldForMatching(c.text), c.folded);
}

TEST(SearchFoldTest, PatternsKeepTheirEscapes) {
  EXPECT_EQ(FoldPattern(U"\\D\\W Müller\\S+[À-Ž]"), U"\\D\\W muller\\S+[a-z]");
  EXPECT_EQ(FoldPattern(U"a\\"), U"a\\");
}

}  // namespace
}  // namespace archive
