/*
 * Checks the table decoders on page images built byte by byte, with no Program or receiver needed.
 * Images start out filled with an uncorrectable byte, and the helpers write only the fields a test
 * is about, so each remaining byte also checks that damage changes nothing. The tables are filled
 * beforehand with values that decoding would not produce there, which makes an unwanted write show
 * up. The title tests use an artificial translation for the layout and TextCharTable for the real
 * characters.
 */
#include "program/acquisition/top_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "program/display/char_tables.h"

namespace miralux {
namespace {

// Teletext Hamming 8/4 code words of the values 0..15.
constexpr uint8_t kHam[16] = {0x15, 0x02, 0x49, 0x5E, 0x64, 0x73, 0x38, 0x2F,
                              0xD0, 0xC7, 0x8C, 0x9B, 0xA1, 0xB6, 0xFD, 0xEA};
// 0x02 with protection bit 0 set: plain single-error correction would make it
// 1, the program's table refuses it.
constexpr uint8_t kBad = 0x03;

// Expects a hexadecimal digit, since the value indexes kHam; the callers replace '?' by kBad
// before they get here.
uint8_t HamDigit(char c) { return kHam[HexDigitValue(c)]; }

// Zero bytes would not do as a neutral filling: 0x00 is 0x02 with its data bit 1 lost and decodes
// to 1.
PageImage BlankTopImage() {
  PageImage image{};
  image.fill(kBad);
  return image;
}

TEST(HammingTableTest, CorrectsOnlyDataBitsAndLostProtectionBits) {
  int valid = 0;
  for (int b = 0; b < 256; ++b) {
    // Independent reference: the nearest code word, accepted at distance 0,
    // or at distance 1 when the differing bit is a data bit (odd position) or
    // a protection bit the code word has set.
    uint8_t expected = 0xFF;
    // The loop needs no break, because no byte lies within one bit of two different code words.
    for (uint8_t v = 0; v < 16; ++v) {
      const uint8_t diff = static_cast<uint8_t>(b ^ kHam[v]);
      if (diff == 0) expected = v;
      if (std::popcount(diff) == 1) {
        // 0xAA selects bits 1, 3, 5 and 7, the data bits.
        const bool data_bit = (diff & 0xAA) != 0;
        if (data_bit || (kHam[v] & diff) != 0) expected = v;
      }
    }
    EXPECT_EQ(HammingTable[b], expected) << "byte " << b;
    if (HammingTable[b] != 0xFF) ++valid;
  }
  // The 16 code words count once each, their flipped data bits add 16 times 4, and the protection
  // bits set in them add 32: 16 + 64 + 32 = 112.
  EXPECT_EQ(valid, 112);
}

TEST(HammingTableTest, SampleBytes) {
  struct Case {
    uint8_t byte;
    uint8_t value;
  } cases[] = {
      {0x15, 0},    {0xEA, 15}, {0x14, 0},  // bit 0 lost from 0x15
      {0x17, 0},                            // data bit 1 flipped on
      {0x1D, 0},                            // data bit 3 flipped on
      {0x03, 0xFF},                         // protection bit 0 gained
      {0x16, 0xFF},                         // two bits flipped
      {0xE8, 15},                           // data bit 1 of 0xEA lost
  };
  for (const auto& c : cases) EXPECT_EQ(HammingTable[c.byte], c.value) << int(c.byte);
}

// Entries 39 and 40 lie on either side of an image row boundary, where the page numbers must run
// on without a gap.
TEST(TopEntryPageValueTest, DecimalPagesInOrder) {
  EXPECT_EQ(TopEntryPageValue(0), 0x100);
  EXPECT_EQ(TopEntryPageValue(39), 0x139);
  EXPECT_EQ(TopEntryPageValue(40), 0x140);
  EXPECT_EQ(TopEntryPageValue(799), 0x899);
}

// The kinds start as 0x77, which is above the 4-bit range of a decoded byte, so a kind that was
// kept can be told from one that was read.
class BttTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = AcquisitionState{};
    image_ = BlankTopImage();
    a_.PageTypeTable.fill(0x77);
  }
  uint8_t Kind(uint16_t n) const { return a_.PageTypeTable[PageTableIndex(n)]; }

  // Writes link k: page digits (a '?' digit becomes an uncorrectable byte)
  // and the type digit.
  void SetLink(int k, const std::string& page, char type) {
    // Bytes 3 to 6 of the link are left as they are, since the decoder reads only the three page
    // digits and the type in byte 7.
    const int base = kBttLinkOffset + 8 * k;
    for (int j = 0; j < 3; ++j) image_[base + j] = page[j] == '?' ? kBad : HamDigit(page[j]);
    image_[base + 7] = type == '?' ? kBad : HamDigit(type);
  }

  AcquisitionState a_;
  PageImage image_;
};

TEST_F(BttTest, KindsGoToDecimalPagesAndDamagedBytesKeepOldKinds) {
  image_[40] = kHam[2];
  image_[40 + 1] = kHam[0];
  image_[40 + 40] = kHam[3];  // row 2 starts with page 140
  image_[839] = kHam[5];
  DecodeBttImage(a_, image_);
  EXPECT_EQ(Kind(0x100), 2);
  EXPECT_EQ(Kind(0x101), 0);
  EXPECT_EQ(Kind(0x140), 3);
  EXPECT_EQ(Kind(0x899), 5);
  EXPECT_EQ(Kind(0x102), 0x77) << "uncorrectable byte must keep the old kind";
  EXPECT_EQ(Kind(0x1A0), 0x77) << "hexadecimal pages are not in the BTT";
  EXPECT_EQ(Kind(0x10F), 0x77);
  EXPECT_TRUE(a_.BttReceived);
}

// Page 199 has an uncorrectable byte and no letter in its number, so it must keep 0x77: only
// hexadecimal pages are made unknown.
TEST_F(BttTest, HexPagesMakesHexadecimalPagesUnknown) {
  a_.HexPages = true;
  image_[40] = kHam[2];
  DecodeBttImage(a_, image_);
  EXPECT_EQ(Kind(0x1A0), kKindUnknown);
  EXPECT_EQ(Kind(0x8FF), kKindUnknown);
  EXPECT_EQ(Kind(0x10B), kKindUnknown);
  EXPECT_EQ(Kind(0x100), 2);
  EXPECT_EQ(Kind(0x199), 0x77);
}

TEST_F(BttTest, LinkTable) {
  struct Link {
    std::string page;
    char type;
  };
  struct Case {
    const char* name;
    std::vector<Link> links;
    std::string mpt;
    std::vector<std::string> ait;  // AitPages[1..5]
  };
  // What a page reads when no link has set it: the cases start from a new AcquisitionState, and
  // decoding does not clear these fields.
  const std::string u = "   ";
  // In the case of the damaged magazine F, the '?' empties the page before its first digit is
  // tested, so reading goes on. Its type 2 then stores "---" in AitPages[1], and the next link
  // still sets the MPT. With seven AIT links the counter reaches 6 after the fifth, and the last
  // two are dropped.
  const Case cases[] = {
      {"types 2 2 1 2",
       {{"1F2", '2'}, {"1F3", '2'}, {"1F1", '1'}, {"1F4", '2'}},
       "1F1",
       {"1F2", "1F3", "1F4", u, u}},
      {"end marker in third link",
       {{"1F1", '1'}, {"1F2", '2'}, {"F00", '2'}, {"1F3", '2'}, {"1F4", '1'}},
       "1F1",
       {"1F2", u, u, u, u}},
      {"seven AIT links keep five",
       {{"1F2", '2'},
        {"1F3", '2'},
        {"1F4", '2'},
        {"1F5", '2'},
        {"1F6", '2'},
        {"1F7", '2'},
        {"1F8", '2'}},
       u,
       {"1F2", "1F3", "1F4", "1F5", "1F6"}},
      {"unused link is skipped with its type",
       {{"E00", '1'}, {"1FA", '2'}},
       u,
       {"1FA", u, u, u, u}},
      {"damaged page digit keeps the type",
       {{"1?1", '1'}, {"?F2", '2'}},
       "---",
       {"---", u, u, u, u}},
      {"damaged magazine F does not end the table",
       {{"F?0", '2'}, {"1F1", '1'}},
       "1F1",
       {"---", u, u, u, u}},
      {"damaged type ignores the link", {{"1F1", '?'}, {"1F2", '3'}}, u, {u, u, u, u, u}},
      {"later MPT link wins", {{"1F1", '1'}, {"2F1", '1'}}, "2F1", {u, u, u, u, u}},
      // A link back to the BTT would have it fetched again and again.
      {"link back to the BTT is no table",
       {{"1F1", '1'}, {"1F2", '2'}, {"1F0", '2'}, {"1F0", '1'}},
       "1F1",
       {"1F2", u, u, u, u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture runs SetUp once per test, not per case; without this call the links and pages of
    // one case would carry over into the next.
    SetUp();
    int k = 0;
    for (const auto& l : c.links) SetLink(k++, l.page, l.type);
    if (k < kBttLinks) SetLink(k, "F00", '0');
    DecodeBttImage(a_, image_);
    EXPECT_EQ(a_.MptPage, c.mpt);
    for (int i = 1; i <= kAitPageCount; ++i) EXPECT_EQ(a_.AitPages[i], c.ait[i - 1]) << i;
  }
}

// The single type 2 link fills AitPages[1], so slot 2 and the MPT page must come through with the
// values given here.
TEST_F(BttTest, LinksLeaveUnsetPagesAlone) {
  a_.MptPage = "1F9";
  a_.AitPages[2] = "  ";
  SetLink(0, "1FA", '2');
  SetLink(1, "F00", '0');
  DecodeBttImage(a_, image_);
  EXPECT_EQ(a_.MptPage, "1F9");
  EXPECT_EQ(a_.AitPages[1], "1FA");
  EXPECT_EQ(a_.AitPages[2], "  ");
}

// Entry 799 is the last byte of row 20, at image offset 839, and belongs to page 899.
TEST(MptTest, CountsGoToDecimalPagesAndDamagedBytesKeepOldCounts) {
  AcquisitionState a;
  a.SubpageCountTable.fill(0xFF);
  PageImage image = BlankTopImage();
  image[40] = kHam[4];
  image[40 + 799] = kHam[12];
  a.SubpageCountTable[PageTableIndex(0x101)] = 7;
  DecodeMptImage(a, image);
  EXPECT_EQ(a.SubpageCountTable[PageTableIndex(0x100)], 4);
  EXPECT_EQ(a.SubpageCountTable[PageTableIndex(0x899)], 12);
  EXPECT_EQ(a.SubpageCountTable[PageTableIndex(0x101)], 7);
  EXPECT_EQ(a.SubpageCountTable[PageTableIndex(0x1A0)], 0xFF);
}

class AitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& t : a_.TitleEntries) {
      t.fill(' ');
      t[0] = 3;
    }
    image_ = BlankTopImage();
    // A translation that differs from the identity, so an untranslated title
    // shows.
    for (int i = 0; i < 256; ++i) chars_[i] = static_cast<uint8_t>(i ^ 0x80);
  }
  // The title needs at least 12 characters, because exactly 12 are copied; shorter names are
  // padded with spaces by the tests.
  void SetEntry(int e, const std::string& page, char mark, const std::string& title) {
    const int o = 40 + 20 * e;
    for (int j = 0; j < 3; ++j) image_[o + j] = page[j] == '?' ? kBad : HamDigit(page[j]);
    image_[o + 6] = mark == '?' ? kBad : HamDigit(mark);
    for (int j = 0; j < 12; ++j) image_[o + 8 + j] = static_cast<uint8_t>(title[j]);
  }
  // Position 0 is included, so expected texts begin with the byte 3 from SetUp. Entries count from
  // 1, as in the decoder.
  std::string Text(int m) const {
    return std::string(a_.TitleEntries[m].begin(), a_.TitleEntries[m].end());
  }
  static std::string Translated(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(static_cast<uint8_t>(c) ^ 0x80);
    return out;
  }

  AcquisitionState a_;
  PageImage image_;
  std::array<uint8_t, 256> chars_;
};

// Entry 43 is the last on a page: its bytes start at 40 + 20 * 43 = 900 and it goes to 44 + 1 + 43
// = 88. Checking 44 and 89 catches a block that is shifted by one.
TEST_F(AitTest, EntriesOfPageTwoFillTheSecondBlock) {
  SetEntry(0, "301", '5', "Sport       ");
  SetEntry(43, "8A0", 'F', "Last entry  ");
  DecodeAitImage(a_, image_, 2, chars_);
  EXPECT_EQ(Text(45), std::string("\x03") + "301 " + Translated("Sport       ") + " 5");
  EXPECT_EQ(Text(88), std::string("\x03") + "8A0 " + Translated("Last entry  ") + " F");
  EXPECT_EQ(Text(44), std::string("\x03") + std::string(18, ' ')) << "page 1's block untouched";
  EXPECT_EQ(Text(89), std::string("\x03") + std::string(18, ' ')) << "page 3's block untouched";
}

// The second reception replaces digits 1 and 3 of "123" and keeps the 2, giving "526". The mark
// stays '4', but the title is replaced as a whole.
TEST_F(AitTest, DamagedDigitsKeepTheEarlierCharacters) {
  SetEntry(0, "123", '4', "Nachrichten ");
  DecodeAitImage(a_, image_, 1, chars_);
  SetEntry(0, "5?6", '?', "Wetter      ");
  DecodeAitImage(a_, image_, 1, chars_);
  EXPECT_EQ(Text(1), std::string("\x03") + "526 " + Translated("Wetter      ") + " 4");
}

TEST_F(AitTest, PageOutsideOneToFiveChangesNothing) {
  SetEntry(0, "123", '4', "Nachrichten ");
  const auto before = a_.TitleEntries;
  DecodeAitImage(a_, image_, 0, chars_);
  DecodeAitImage(a_, image_, 6, chars_);
  EXPECT_EQ(a_.TitleEntries, before);
}

// The final "e" is a separate literal because a hexadecimal escape would otherwise take it in as
// another digit.
TEST_F(AitTest, GermanNationalCharactersBecomeCodePage437Umlauts) {
  // German set: '[' A umlaut, '{' '|' '}' small a, o, u umlauts, '~' sharp s,
  // ']' U umlaut; the bytes arrive with their odd parity bit.
  std::string title =
      "\x5B\x7B\x7C\x7D\x7E\x5D Gr\x7D\x7E"
      "e";
  // Bit 7 is set only where the count of ones is even: 0x7B has six and becomes 0xFB, while 0x5B
  // has five and stays.
  for (char& c : title) {
    if (std::popcount(static_cast<uint8_t>(c)) % 2 == 0) c = static_cast<char>(c | 0x80);
  }
  SetEntry(0, "123", '0', title);
  DecodeAitImage(a_, image_, 1, TextCharTable);
  EXPECT_EQ(Text(1).substr(5, 12),
            "\x8E\x84\x94\x81\xE1\x9A Gr\x81\xE1"
            "e");
}

// 0xC1 has three ones and reads as 'A'; 0xC0 has two and becomes a space. Parity is judged only
// from 0x80 up, so 0x41 stays 'A' although it has two ones, and 0x40 gives 0x15.
TEST_F(AitTest, EvenParityTitleBytesBecomeSpaces) {
  SetEntry(0, "123", '0', std::string("\xC1\xC0\x41\x40") + std::string(8, 'A'));
  DecodeAitImage(a_, image_, 1, TextCharTable);
  EXPECT_EQ(Text(1).substr(5, 4), std::string("A A\x15"));
}

}  // namespace
}  // namespace miralux
