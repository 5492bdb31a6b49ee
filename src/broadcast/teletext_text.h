// Page text for generated broadcasts: a small markup turns readable UTF-8
// with German letters and named control codes into the 7-bit bytes of a
// teletext row (German national option sub-set).
//
// Markup: {r} {g} {y} {b} {m} {c} {w} alphanumeric colours, {R} {G} {Y} {B}
// {M} {C} {W} mosaic colours, {flash} {steady} {conceal} {dh} (double
// height) {nh} (normal height) {sep} {con} (separated / contiguous mosaics)
// {nbg} {bbg} (new / black background) {hold} {rel} (hold / release
// mosaics) {sbox} {ebox} {k} (alphanumeric black). German letters
// Ä Ö Ü ä ö ü ß § ° map to their national-option codes; the basic-set
// characters at those positions (@ [ \ ] ` { | } ~) cannot be shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace broadcast {

// The row bytes (bits 0..6, no parity) for `markup`, any length; unknown
// tags and characters outside the set become '?'.
std::string EncodeTeletextText(std::string_view markup);

// The same, cut or padded with spaces to exactly `width` bytes.
std::string EncodeTeletextRow(std::string_view markup, size_t width = 40);

// A mosaic character from six pixels: bit 0 top left, 1 top right, 2 middle
// left, 3 middle right, 4 bottom left, 5 bottom right.
uint8_t SextantChar(int pixels);

}  // namespace broadcast
