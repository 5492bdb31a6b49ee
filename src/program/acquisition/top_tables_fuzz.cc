// Any page image, damaged or not, decodes as a BTT, MPT or AIT page without
// touching memory outside the tables, and leaves the tables well formed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "program/acquisition/top_tables.h"
#include "program/display/char_tables.h"

using namespace miralux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PageImage image{};
  std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  const uint8_t selector = size > image.size() ? data[image.size()] : 0;

  AcquisitionState a;
  a.HexPages = (selector & 0x80) != 0;
  DecodeBttImage(a, image);
  DecodeMptImage(a, image);
  DecodeAitImage(a, image, 1 + selector % 5, TextCharTable);

  auto bad_page = [](const PageNumber& p) { return p.size() != 3 && p != "  " && !p.empty(); };
  if (bad_page(a.MptPage)) __builtin_trap();
  for (int k = 1; k <= kAitPageCount; ++k) {
    if (bad_page(a.AitPages[k])) __builtin_trap();
  }
  for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
    const uint8_t kind = a.PageTypeTable[PageTableIndex(n)];
    const bool hex = (n & 0x0F) > 9 || (n & 0xF0) > 0x90;
    // The BTT holds only decimal pages; kinds are 4-bit values.
    if (hex && kind != 0 && !(a.HexPages && kind == kKindUnknown)) __builtin_trap();
    if (!hex && kind > 15) __builtin_trap();
  }
  return 0;
}
