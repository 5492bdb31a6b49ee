// The glyph map read from the program's own character set: every teletext
// mosaic shows as the sextant of its six block bits, every other code as
// its code page 437 character.
#include <gtest/gtest.h>

#include "host/glyphs.h"
#include "pc/machine.h"
#include "program/display/char_tables.h"
#include "program/display/mosaic_font.h"

namespace host {
namespace {

TEST(GlyphsOfTheProgramFont, MosaicsBecomeTheirSextants) {
  const miralux::CharacterSet font = miralux::BuildCharacterSet(pc::Machine::RomFont());
  const GlyphMap map = BuildGlyphMap(font.data(), miralux::kGlyphBytes, pc::Machine::RomFont());
  std::array<bool, 256> is_mosaic_glyph{};
  for (int byte = 0x21; byte <= 0x7F; ++byte) {
    if (byte >= 0x40 && byte < 0x60) continue;
    const uint8_t code = miralux::MosaicFontCharTable[byte];
    is_mosaic_glyph[code] = true;
    // Teletext block bits: 0..4 for five blocks, bit 6 for the bottom right.
    const int blocks = (byte & 0x1F) | (byte & 0x40) >> 1;
    EXPECT_EQ(map.sextant[code], blocks) << "mosaic byte " << byte << " at code " << int(code);
    EXPECT_EQ(map.character[code], SextantCharacter(static_cast<uint8_t>(blocks)));
  }
  for (int code = 0; code < 256; ++code) {
    if (is_mosaic_glyph[code]) continue;
    EXPECT_EQ(map.character[code], Cp437ToUnicode(static_cast<uint8_t>(code))) << code;
  }
}

}  // namespace
}  // namespace host
