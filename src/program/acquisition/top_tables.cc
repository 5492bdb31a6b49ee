/*
 * Turns the bytes of a page image into kinds, subpage counts, links and titles in the acquisition
 * state. Protected bytes are looked up in HammingTable, and where a kind, count or title digit
 * comes out as 0xFF the earlier value stays, so a later reception can fill the gap. The BTT's
 * links put into MptPage and AitPages the pages whose images the other two decoders read.
 */
#include "program/acquisition/top_tables.h"

#include "program/driver/page_number.h"

namespace miralux {
namespace {

constexpr std::array<uint8_t, 16> kCodeWords = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                                                0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};

// Code words differ in at least four bits, so the accepted single-bit errors of two words never
// claim the same entry. For value 0, word 0x15, both 0x14 and 0x17 give 0, while 0x03, word 0x02
// with bit 0 gained, stays 0xFF.
constexpr std::array<uint8_t, 256> BuildHammingTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = 0xFF;
  for (uint8_t value = 0; value < 16; ++value) {
    const uint8_t word = kCodeWords[value];
    table[word] = value;
    for (int bit = 0; bit < 8; ++bit) {
      const uint8_t mask = static_cast<uint8_t>(1 << bit);
      const bool data_bit = (bit & 1) != 0;
      // A flipped data bit is always corrected; a protection bit only when it
      // was lost (1 in the code word, received as 0).
      if (data_bit || (word & mask) != 0) table[word ^ mask] = value;
    }
  }
  return table;
}

uint8_t Hamming(const PageImage& image, int offset) { return HammingTable[image[offset]]; }

bool HasHexLetter(uint16_t n) { return (n & 0x0F) > 9 || ((n >> 4) & 0x0F) > 9; }

}  // namespace

const std::array<uint8_t, 256> HammingTable = BuildHammingTable();

uint16_t TopEntryPageValue(int i) {
  const int d = 100 + i;
  return static_cast<uint16_t>((d / 100) * 256 + ((d / 10) % 10) * 16 + d % 10);
}

void DecodeBttImage(AcquisitionState& a, const PageImage& image) {
  for (int i = 0; i < kTopPageEntries; ++i) {
    const uint8_t v = Hamming(image, kTopPageEntriesOffset + i);
    if (v != 0xFF) a.PageTypeTable[PageTableIndex(TopEntryPageValue(i))] = v;
  }

  std::array<PageNumber, kBttLinks> link;
  std::array<char, kBttLinks> type;
  link.fill("---");
  type.fill('0');
  for (int k = 0; k < kBttLinks; ++k) {
    const int base = kBttLinkOffset + 8 * k;
    PageNumber page;
    for (int j = 0; j < 3; ++j) {
      const char c = HexDigitOrQuery(Hamming(image, base + j));
      if (c == '?') {
        page.clear();
        break;
      }
      page += c;
    }
    // A damaged digit leaves page empty, so page[0] may be read only after this test. Links behind
    // the end marker keep type '0' and are passed over by the loop below.
    if (!page.empty()) {
      if (page[0] == 'F') break;     // end of the link table
      if (page[0] == 'E') continue;  // unused link
      link[k] = page;
    }
    // A link with damaged page digits still gets its type; its page is "---".
    type[k] = HexDigitOrQuery(Hamming(image, base + 7));
  }

  int ait = 1;
  for (int k = 0; k < kBttLinks; ++k) {
    // A link back to the BTT itself would have it fetched over and over.
    if (link[k] == a.BttPage) continue;
    if (type[k] == '1') {
      a.MptPage = link[k];
    } else if (type[k] == '2' && ait <= kAitPageCount) {
      a.AitPages[ait++] = link[k];
    }
  }

  if (a.HexPages) {
    // Unknown rather than absent, so the background scan fetches them too.
    for (uint16_t n = kFirstPageValue; n <= kLastPageValue; ++n) {
      if (HasHexLetter(n)) a.PageTypeTable[PageTableIndex(n)] = kKindUnknown;
    }
  }
  a.BttReceived = true;
}

void DecodeMptImage(AcquisitionState& a, const PageImage& image) {
  for (int i = 0; i < kTopPageEntries; ++i) {
    const uint8_t v = Hamming(image, kTopPageEntriesOffset + i);
    if (v != 0xFF) a.SubpageCountTable[PageTableIndex(TopEntryPageValue(i))] = v;
  }
}

// Page k = 2 fills entries 45 to 88. Positions 0, 4 and 17 of an entry are never written, so they
// must be set beforehand. Title bytes carry no Hamming protection and replace the old title even
// when damaged.
void DecodeAitImage(AcquisitionState& a, const PageImage& image, int k,
                    const std::array<uint8_t, 256>& text_chars) {
  if (k < 1 || k > kAitPageCount) return;
  const int base = kAitEntries * (k - 1) + 1;
  for (int e = 0; e < kAitEntries; ++e) {
    const int o = kTopPageEntriesOffset + 20 * e;
    TitleEntry& t = a.TitleEntries[base + e];
    for (int j = 0; j < 3; ++j) {
      const char c = HexDigitOrQuery(Hamming(image, o + j));
      if (c != '?') t[j + 1] = static_cast<uint8_t>(c);
    }
    const char mark = HexDigitOrQuery(Hamming(image, o + 6));
    if (mark != '?') t[18] = static_cast<uint8_t>(mark);
    for (int j = 0; j < 12; ++j) t[5 + j] = text_chars[image[o + 8 + j]];
  }
}

}  // namespace miralux
