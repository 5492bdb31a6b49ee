// Decimal text to integer, the way the platform's string-to-integer
// conversion reads it: leading blanks skipped, an optional sign, decimal
// digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace miralux {

// Reads a number from the start of `text`. `stop` receives the position of
// the first character that does not belong to the number. The result is
// empty when no digit was read or the value does not fit 32 bits.
std::optional<int32_t> ReadDecimalPrefix(std::string_view text, size_t& stop);

// The value of a text that is a number as a whole; empty otherwise.
std::optional<int32_t> ParseDecimal(std::string_view text);

}  // namespace miralux
