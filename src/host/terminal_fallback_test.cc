/*
 * Checks the choice of repertoire and the characters each repertoire yields. Sextants are built
 * from their six-bit patterns with SextantCharacter and passed through GlyphFor, so the tables
 * test the decoding of the mosaic as well as the choice of replacement. The last test also sends
 * the whole of code page 437 through the console and ASCII mappings.
 */
#include "host/terminal_fallback.h"

#include <gtest/gtest.h>

#include "host/glyphs.h"

namespace host {
namespace {

TEST(TerminalRepertoireTest, TerminalTypeAndLocaleDecide) {
  struct Case {
    const char* term;
    bool utf8, libc_sextants;
    TerminalRepertoire expected;
  } cases[] = {
      {"xterm-256color", true, true, TerminalRepertoire::kSextants},
      {"xterm-256color", true, false, TerminalRepertoire::kQuadrants},
      {"vte-256color", true, true, TerminalRepertoire::kSextants},
      {"linux", true, true, TerminalRepertoire::kBlocks},
      {"linux-16color", true, true, TerminalRepertoire::kBlocks},
      {"vt100", true, true, TerminalRepertoire::kAscii},
      {"vt220", true, true, TerminalRepertoire::kAscii},
      {"xterm-256color", false, true, TerminalRepertoire::kAscii},  // LC_ALL=C
      {"linux", false, true, TerminalRepertoire::kAscii},
  };
  // The locale is printed with the type because the same type occurs with and without UTF-8.
  for (const Case& c : cases)
    EXPECT_EQ(RepertoireFor(c.term, c.utf8, c.libc_sextants), c.expected) << c.term << c.utf8;
}

TEST(TerminalFallbackTest, MosaicsBecomeTheNearestBlockTheTerminalHas) {
  struct Case {
    uint8_t sextant;  // bit 0 top left .. bit 5 bottom right
    char32_t blocks;
    TerminalGlyph ascii;
  } cases[] = {
      {0x01, U' ', {U'.', false}},   // one cell: nearer nothing than any half
      {0x03, 0x2580, {U'a', true}},  // the top third: nearer the upper half
      {0x0F, 0x2580, {U'a', true}},  // the top two thirds
      {0x30, 0x2584, {U'a', true}},  // the bottom third
      {0x3C, 0x2584, {U'a', true}}, {0x15, 0x258C, {U'a', true}},  // left column
      {0x2A, 0x2590, {U'a', true}}, {0x3F, 0x2588, {U'0', true}},  // full
      {0x3E, 0x2588, {U'0', true}},                                // all but one corner
      {0x00, U' ', {U' ', false}},
  };
  // Each sextant covers two of the twelve ink cells. Pattern 0x03 lights 4: it differs from the
  // upper half in 2 cells and from blank in 4, so the half wins, and 4 cells make a checkerboard
  // in ASCII. Pattern 0x3E lights 10, only 2 short of the full block.
  for (const Case& c : cases) {
    const char32_t sextant = SextantCharacter(c.sextant);
    EXPECT_EQ(GlyphFor(TerminalRepertoire::kSextants, sextant).character, sextant);
    EXPECT_EQ(GlyphFor(TerminalRepertoire::kBlocks, sextant).character, c.blocks) << int(c.sextant);
    const TerminalGlyph ascii = GlyphFor(TerminalRepertoire::kAscii, sextant);
    EXPECT_EQ(ascii.character, c.ascii.character) << int(c.sextant);
    EXPECT_EQ(ascii.line_drawing, c.ascii.line_drawing) << int(c.sextant);
  }
  // The lower two thirds have no exact quadrant form; the lower half is expected.
  EXPECT_EQ(GlyphFor(TerminalRepertoire::kQuadrants, SextantCharacter(0x3C)).character, 0x2584);
}

TEST(TerminalFallbackTest, WithoutUnicodeEverythingIsAsciiOrLineDrawing) {
  struct Case {
    char32_t from;
    char32_t to;
    bool line_drawing;
  } cases[] = {
      {U'A', U'A', false},   {U'~', U'~', false},  {0x2554, U'l', true},  {0x2550, U'q', true},
      {0x2551, U'x', true},  {0x2518, U'j', true}, {0x256C, U'n', true},  {0x2592, U'a', true},
      {0x2588, U'0', true},  {U'ä', U'a', false},  {U'Ö', U'O', false},   {U'ß', U's', false},
      {U'°', U'f', true},    {U'£', U'}', true},   {0x263A, U'o', false}, {0x2191, U'^', false},
      {0x2302, U'?', false}, {0x01, U' ', false},
  };
  for (const Case& c : cases) {
    const TerminalGlyph g = GlyphFor(TerminalRepertoire::kAscii, c.from);
    EXPECT_EQ(g.character, c.to) << std::hex << static_cast<uint32_t>(c.from);
    EXPECT_EQ(g.line_drawing, c.line_drawing) << std::hex << static_cast<uint32_t>(c.from);
    // Letters of the line-drawing set are ASCII codes too, so the bound holds whether or not the
    // flag is set.
    EXPECT_LT(g.character, 0x80u);
  }
  // Code page 437 in full stays within what the Linux console draws.
  for (int code = 0; code < 256; ++code) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(code));
    // Equality matters here: a console that already has the character must not be given a
    // substitute.
    EXPECT_EQ(GlyphFor(TerminalRepertoire::kBlocks, c).character, c) << code;
    EXPECT_LT(GlyphFor(TerminalRepertoire::kAscii, c).character, 0x80u) << code;
  }
}

}  // namespace
}  // namespace host
