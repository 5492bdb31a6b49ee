/*
 * Reads decimal text in 64-bit arithmetic; ParseDecimal builds on ReadDecimalPrefix and accepts a
 * text only if the number reaches its end.
 */
#include "program/ui/decimal.h"

namespace miralux {

std::optional<int32_t> ReadDecimalPrefix(std::string_view text, size_t& stop) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  bool digits = false, overflow = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Pinning the value at 2^31 lets the loop go on to the last digit, so `stop` is right even for
    // an endless number.
    if (value > int64_t{INT32_MAX} + 1) overflow = true, value = int64_t{INT32_MAX} + 1;
    digits = true;
    ++i;
  }
  stop = i;
  if (negative) value = -value;
  // 2^31 itself passes the loop for the sake of -2147483648; without a minus it is refused here.
  if (!digits || overflow || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimal(std::string_view text) {
  size_t stop = 0;
  std::optional<int32_t> value = ReadDecimalPrefix(text, stop);
  if (stop != text.size()) return std::nullopt;
  return value;
}

}  // namespace miralux
