// Any page file or title list file loads, whatever its size: whole records
// only, never more than the store or the title table holds, and only title
// records that name a page. The first byte
// chooses the file and the store's capacity.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "program/acquisition/title_list.h"
#include "program/display/national_glyphs.h"
#include "program/files/fuzz_rig.h"
#include "program/files/page_file.h"

using namespace miralux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto& rig = fuzzing::FuzzRig::Get();
  Program& p = rig.program();
  p.settings.PageFileDirectory = "C:\\";
  const uint8_t selector = data[0];
  data += 1;
  size -= 1;
  if (selector & 1) {
    rig.WriteFile("TELE1/FUZAP.vtx", data, size);
    // Damaged records are dropped; what is kept names a real page and
    // holds only text and national glyph codes.
    const auto entries = TitleListRead(p, "FUZ");
    if (entries.size() > std::min<size_t>(size / kTitleEntrySize, kTitleEntryCount)) {
      __builtin_trap();
    }
    for (const TitleEntry& t : entries) {
      const uint16_t n = PageValue(TitlePage(t));
      if (t[0] != 3 || n < kFirstPageValue || n > kLastPageValue) __builtin_trap();
      for (int j = 4; j < kTitleEntrySize; ++j) {
        const bool national = std::find(kNationalGlyphCodes.begin(), kNationalGlyphCodes.end(),
                                        t[j]) != kNationalGlyphCodes.end();
        if ((t[j] < 0x20 && !national) || t[j] == 0x7F) __builtin_trap();
      }
    }
  } else {
    rig.WriteFile("TELE3/FUZ45.vtx", data, size);
    const uint16_t capacity = static_cast<uint16_t>(2 + (selector >> 1) % 59);
    p.acquisition.SubpageCapacity = capacity;
    // One guard slot beyond the store must stay untouched.
    std::vector<PageImage> slots(capacity + 1);
    PageStore store(slots.data(), capacity);
    uint16_t count = 0;
    PageFileLoad(p, "345", "FUZ", store, count);
    if (count != std::min<size_t>(size / kPageImageSize, capacity)) __builtin_trap();
    if (slots[capacity] != PageImage{}) __builtin_trap();
  }
  return 0;
}
