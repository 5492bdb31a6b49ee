#include "broadcast/teletext_text.h"

#include <array>
#include <utility>

namespace broadcast {
namespace {

constexpr std::array<std::pair<std::string_view, uint8_t>, 28> kTags = {{
    {"r", 0x01},       {"g", 0x02},   {"y", 0x03},     {"b", 0x04},      {"m", 0x05},
    {"c", 0x06},       {"w", 0x07},   {"flash", 0x08}, {"steady", 0x09}, {"ebox", 0x0A},
    {"sbox", 0x0B},    {"nh", 0x0C},  {"dh", 0x0D},    {"R", 0x11},      {"G", 0x12},
    {"Y", 0x13},       {"B", 0x14},   {"M", 0x15},     {"C", 0x16},      {"W", 0x17},
    {"conceal", 0x18}, {"con", 0x19}, {"sep", 0x1A},   {"bbg", 0x1C},    {"nbg", 0x1D},
    {"hold", 0x1E},    {"rel", 0x1F}, {"k", 0x00},
}};

// German national option: code points that replace the basic set.
constexpr std::array<std::pair<char32_t, uint8_t>, 9> kGerman = {{
    {U'Ä', 0x5B},
    {U'Ö', 0x5C},
    {U'Ü', 0x5D},
    {U'ä', 0x7B},
    {U'ö', 0x7C},
    {U'ü', 0x7D},
    {U'ß', 0x7E},
    {U'§', 0x40},
    {U'°', 0x60},
}};

// Decodes one UTF-8 sequence at `i`, advancing it; malformed input gives '?'.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return U'?';
  char32_t cp = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return U'?';
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return cp;
}

uint8_t MapCodePoint(char32_t cp) {
  for (const auto& [from, to] : kGerman) {
    if (cp == from) return to;
  }
  // These positions hold German letters in the national set, so the
  // characters of the basic set there cannot be shown.
  switch (cp) {
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'`':
    case U'{':
    case U'|':
    case U'}':
    case U'~':
      return '?';
    default:
      break;
  }
  return cp >= 0x20 && cp < 0x7F ? static_cast<uint8_t>(cp) : '?';
}

}  // namespace

std::string EncodeTeletextText(std::string_view markup) {
  std::string out;
  size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] == '{') {
      const size_t close = markup.find('}', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = markup.substr(i + 1, close - i - 1);
        uint8_t code = '?';
        for (const auto& [name, value] : kTags) {
          if (name == tag) code = value;
        }
        out += static_cast<char>(code);
        i = close + 1;
        continue;
      }
    }
    out += static_cast<char>(MapCodePoint(NextCodePoint(markup, i)));
  }
  return out;
}

std::string EncodeTeletextRow(std::string_view markup, size_t width) {
  std::string row = EncodeTeletextText(markup);
  row.resize(width, ' ');
  return row;
}

uint8_t SextantChar(int pixels) {
  const int low = pixels & 0x1F;
  const int high = (pixels >> 5) & 1;
  return static_cast<uint8_t>(0x20 | low | (high << 6));
}

}  // namespace broadcast
