#include "archive/search_fold.h"

namespace archive {
namespace {

struct Folding {
  char32_t letter;
  const char32_t* as;
};

// Every accented letter of the thirteen national sub-sets, and the capitals
// of Latin-1 that fold with them.
constexpr Folding kFoldings[] = {
    {U'À', U"a"}, {U'Á', U"a"},  {U'Â', U"a"}, {U'Ä', U"a"}, {U'Å', U"a"}, {U'Ç', U"c"},
    {U'È', U"e"}, {U'É', U"e"},  {U'Ê', U"e"}, {U'Ë', U"e"}, {U'Ì', U"i"}, {U'Í', U"i"},
    {U'Î', U"i"}, {U'Ï', U"i"},  {U'Ñ', U"n"}, {U'Ò', U"o"}, {U'Ó', U"o"}, {U'Ô', U"o"},
    {U'Õ', U"o"}, {U'Ö', U"o"},  {U'Ù', U"u"}, {U'Ú', U"u"}, {U'Û', U"u"}, {U'Ü', U"u"},
    {U'Ý', U"y"}, {U'ß', U"ss"}, {U'à', U"a"}, {U'á', U"a"}, {U'â', U"a"}, {U'ä', U"a"},
    {U'å', U"a"}, {U'ç', U"c"},  {U'è', U"e"}, {U'é', U"e"}, {U'ê', U"e"}, {U'ë', U"e"},
    {U'ì', U"i"}, {U'í', U"i"},  {U'î', U"i"}, {U'ï', U"i"}, {U'ñ', U"n"}, {U'ò', U"o"},
    {U'ó', U"o"}, {U'ô', U"o"},  {U'õ', U"o"}, {U'ö', U"o"}, {U'ù', U"u"}, {U'ú', U"u"},
    {U'û', U"u"}, {U'ü', U"u"},  {U'ý', U"y"}, {U'Ă', U"a"}, {U'ă', U"a"}, {U'Ą', U"a"},
    {U'ą', U"a"}, {U'Ć', U"c"},  {U'ć', U"c"}, {U'Č', U"c"}, {U'č', U"c"}, {U'Đ', U"d"},
    {U'đ', U"d"}, {U'Ė', U"e"},  {U'ė', U"e"}, {U'Ę', U"e"}, {U'ę', U"e"}, {U'Ě', U"e"},
    {U'ě', U"e"}, {U'Ğ', U"g"},  {U'ğ', U"g"}, {U'Į', U"i"}, {U'į', U"i"}, {U'İ', U"i"},
    {U'ı', U"i"}, {U'Ł', U"l"},  {U'ł', U"l"}, {U'Ń', U"n"}, {U'ń', U"n"}, {U'Ř', U"r"},
    {U'ř', U"r"}, {U'Ś', U"s"},  {U'ś', U"s"}, {U'Ş', U"s"}, {U'ş', U"s"}, {U'Š', U"s"},
    {U'š', U"s"}, {U'Ţ', U"t"},  {U'ţ', U"t"}, {U'Ť', U"t"}, {U'ť', U"t"}, {U'Ū', U"u"},
    {U'ū', U"u"}, {U'Ů', U"u"},  {U'ů', U"u"}, {U'Ų', U"u"}, {U'ų', U"u"}, {U'Ź', U"z"},
    {U'ź', U"z"}, {U'Ż', U"z"},  {U'ż', U"z"}, {U'Ž', U"z"}, {U'ž', U"z"}, {U'Ƶ', U"z"},
    {U'ƶ', U"z"},
};

void AppendFolded(char32_t c, std::u32string& out) {
  if (c >= U'A' && c <= U'Z') {
    out += static_cast<char32_t>(c - U'A' + U'a');
    return;
  }
  if (c >= 0x80) {
    for (const Folding& f : kFoldings) {
      if (f.letter == c) {
        out += f.as;
        return;
      }
    }
  }
  out += c;
}

}  // namespace

std::u32string FoldForMatching(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendFolded(c, out);
  return out;
}

std::u32string FoldPattern(const std::u32string& pattern) {
  std::u32string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == U'\\' && i + 1 < pattern.size()) {
      out += pattern[i];
      out += pattern[++i];
      continue;
    }
    AppendFolded(pattern[i], out);
  }
  return out;
}

}  // namespace archive
