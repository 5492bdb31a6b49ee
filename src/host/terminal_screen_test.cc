/*
 * Draws frames onto a temporary file in place of a terminal, then checks the cells curses holds
 * and the number of bytes sent. A CursesOnFile has to exist before the TerminalScreen, which works
 * on the current stdscr; BlankFrame and Write prepare the frame that Draw receives. Redraw cost is
 * measured as the difference in bytes between two draws. The last two tests cover colour numbering
 * and the choice of terminal type and need no curses screen.
 */
#include "host/terminal_screen.h"

#include <gtest/gtest.h>

#include "host/terminal_test_support.h"

namespace host {
namespace {

ScreenFrame BlankFrame(int columns = 80, uint8_t attr = 0x07) {
  ScreenFrame frame;
  frame.columns = columns;
  frame.palette = StandardTextPalette();
  // The character sits in the low byte and the attribute in the high one: a blank with attribute
  // 0x1E is 0x1E20.
  frame.cells.assign(columns * ScreenFrame::kRows, static_cast<uint16_t>(0x20 | attr << 8));
  return frame;
}

// Bytes are stored as code page 437 codes, not decoded as UTF-8. The column is not checked, so
// text longer than the row runs on into the next one and the caller must keep it within the frame.
void Write(ScreenFrame& frame, int column, int row, const std::string& text, uint8_t attr) {
  // unsigned char matters for codes from 0x80 up: a negative char would set all the attribute bits
  // when combined below.
  for (unsigned char c : text) {
    frame.cells[row * frame.columns + column++] = static_cast<uint16_t>(c | attr << 8);
  }
}

// A glyph map in which code 0x80 has been redrawn as the top left sextant
// and 0xF7 as a full block.
GlyphMap MosaicGlyphs() {
  GlyphMap map = Cp437GlyphMap();
  // The character and the sextant mask describe the same shape and are set together; 40-column
  // drawing needs a shape it can widen.
  map.character[0x80] = SextantCharacter(0x01);
  map.sextant[0x80] = 0x01;
  map.character[0xF7] = SextantCharacter(0x3F);
  map.sextant[0xF7] = 0x3F;
  return map;
}

TEST(TerminalScreen, UnchangedScreenSendsNothing) {
  for (const char* type : {"xterm-256color", "xterm-direct", "xterm", "vt100"}) {
    for (int columns : {80, 40}) {
      CursesOnFile term(type);
      ASSERT_TRUE(term.ok()) << type;
      TerminalScreen screen;
      ScreenFrame frame = BlankFrame(columns, 0x1E);
      Write(frame, 0, 0, "Hallo \x84\x94\x81 Welt", 0x4F);
      frame.cursor_visible = true;
      frame.cursor_column = 3;
      frame.cursor_row = 4;
      ASSERT_TRUE(screen.Draw(frame, Cp437GlyphMap(), true));
      const long after_first = term.BytesWritten();
      EXPECT_GT(after_first, 0) << type;
      // The second umlaut is the eighth character, column 7, and each 40-column cell takes two
      // places, hence 14.
      EXPECT_EQ(term.CharAt(0, columns == 80 ? 7 : 14), L'\u00F6') << type;
      EXPECT_FALSE(screen.Draw(frame, Cp437GlyphMap(), true)) << type;
      EXPECT_FALSE(screen.Draw(frame, Cp437GlyphMap(), true)) << type;
      EXPECT_EQ(term.BytesWritten(), after_first) << type << " " << columns;
    }
  }
}

TEST(TerminalScreen, OneChangedCellSendsAFewBytes) {
  CursesOnFile term("xterm-direct");
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame();
  screen.Draw(frame, Cp437GlyphMap(), true);
  // The first Draw paints the whole screen, so counting starts after it.
  const long before = term.BytesWritten();
  Write(frame, 50, 12, "X", 0x07);
  EXPECT_TRUE(screen.Draw(frame, Cp437GlyphMap(), true));
  const long sent = term.BytesWritten() - before;
  // A cursor move, the colours (long in direct colour) and the character.
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, 80);
  EXPECT_EQ(term.CharAt(12, 50), L'X');
}

TEST(TerminalScreen, CharactersMapThroughCodePageAndFont) {
  CursesOnFile term;
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame();
  Write(frame, 0, 0, "\x8E\x99\x9A\xE1\xC9\xCD\xBB\x80\xF7\x15", 0x07);
  Write(frame, 79, 24, "Z", 0x07);  // the bottom right cell
  screen.Draw(frame, MosaicGlyphs(), true);
  EXPECT_EQ(term.Row(0, 0, 10), L"ÄÖÜß╔═╗\U0001FB00█§");
  EXPECT_EQ(term.CharAt(24, 79), L'Z');
  // Without the font the same codes are letters of code page 437 again.
  screen.Draw(frame, Cp437GlyphMap(), true);
  // The frame is the same and only the glyph map differs. Draw compares finished characters, so it
  // still notices both cells.
  EXPECT_EQ(term.Row(0, 7, 2), L"Ç≈");
}

TEST(TerminalScreen, FortyColumnCellsTakeTwoTerminalColumns) {
  CursesOnFile term;
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame(40);
  Write(frame, 0, 2, "Ab\xC9\xCD\xBB\x80\xF7", 0x07);
  Write(frame, 39, 24, "x", 0x07);
  screen.Draw(frame, MosaicGlyphs(), true);
  // Line drawing is continued into the right half where it joins on that side, so the left corner
  // gains a bar and the right corner a blank. The top left sextant doubles in width and fills the
  // top third of the left half.
  EXPECT_EQ(term.Row(2, 0, 14), L"A b ╔═══╗ \U0001FB02 ██");
  // Column 39 covers terminal columns 78 and 79, with the letter in the first.
  EXPECT_EQ(term.Row(24, 76, 4), L"  x ");
}

TEST(TerminalScreen, ColoursFollowTheTerminalsAbilities) {
  struct Case {
    const char* type;
    uint8_t attr;
    int fg, bg;
    attr_t attrs;
  };
  // 0x1E is foreground 14 on background 1. ANSI 11 does not exist among 8 colours, so there it is
  // expected as 3 with A_BOLD, while 0x42 has a dark foreground and stays normal.
  const Case cases[] = {
      // 16 colours: PC blue (1) is ANSI 4, PC yellow (14) ANSI 11, brown (6) ANSI 3.
      {"xterm-256color", 0x1E, 11, 4, A_NORMAL},
      {"xterm-256color", 0x46, 3, 1, A_NORMAL},
      {"xterm-256color", 0x3C, 9, 6, A_NORMAL},
      // direct colour: the VGA palette exactly.
      {"xterm-direct", 0x1E, 0xFFFF55, 0x0000AA, A_NORMAL},
      {"xterm-direct", 0x46, 0xAA5500, 0xAA0000, A_NORMAL},
      // 8 colours: bright foregrounds bold.
      {"xterm", 0x1E, 3, 4, A_BOLD},
      {"xterm", 0x42, 2, 1, A_NORMAL},
  };
  for (const Case& c : cases) {
    CursesOnFile term(c.type);
    ASSERT_TRUE(term.ok()) << c.type;
    TerminalScreen screen;
    ScreenFrame frame = BlankFrame();
    Write(frame, 5, 5, "Q", c.attr);
    screen.Draw(frame, Cp437GlyphMap(), true);
    // Colours are read back as given to the pair: palette numbers for indexed terminals, RGB
    // values for direct colour.
    EXPECT_EQ(term.ColorsAt(5, 5), std::make_pair(c.fg, c.bg)) << c.type << " " << int(c.attr);
    EXPECT_EQ(term.AttrsAt(5, 5), c.attrs) << c.type << " " << int(c.attr);
  }
}

TEST(TerminalScreen, PaletteChangesRecolourInDirectMode) {
  CursesOnFile term("xterm-direct");
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame();
  Write(frame, 0, 0, "gelb", 0x06);
  screen.Draw(frame, Cp437GlyphMap(), true);
  EXPECT_EQ(term.ColorsAt(0, 0).first, 0xAA5500);
  frame.palette[6] = EgaColour(0x3E);  // the bright palette's yellow
  // No cell of the frame changed. The redraw comes from comparing translated colours, which now
  // differ for attribute 6.
  EXPECT_TRUE(screen.Draw(frame, Cp437GlyphMap(), true));
  EXPECT_EQ(term.ColorsAt(0, 0).first, 0xFFFF55);
  EXPECT_EQ(term.CharAt(0, 0), L'g');
}

TEST(TerminalScreen, BlinkingCellsBlankInTheDarkPhaseOnly) {
  CursesOnFile term;
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame();
  Write(frame, 0, 3, "AB", 0x9E);  // blinking yellow on blue
  Write(frame, 2, 3, "CD", 0x1E);
  screen.Draw(frame, Cp437GlyphMap(), true);
  EXPECT_EQ(term.Row(3, 0, 4), L"ABCD");
  const long before = term.BytesWritten();
  EXPECT_TRUE(screen.Draw(frame, Cp437GlyphMap(), false));
  EXPECT_EQ(term.Row(3, 0, 4), L"  CD");
  EXPECT_EQ(term.ColorsAt(3, 0).second, 4);  // the blue background stays
  // Only the two blinking cells may be sent again, not the whole row or screen.
  EXPECT_LT(term.BytesWritten() - before, 40);
  screen.Draw(frame, Cp437GlyphMap(), true);
  EXPECT_EQ(term.Row(3, 0, 4), L"ABCD");
  // With blink off in the adapter, bit 7 means a bright background instead.
  frame.blink_enabled = false;
  screen.Draw(frame, Cp437GlyphMap(), false);
  // The blink phase is still dark here, but the letters stay because bit 7 no longer marks them as
  // blinking.
  EXPECT_EQ(term.Row(3, 0, 4), L"ABCD");
  EXPECT_EQ(term.ColorsAt(3, 0).second, 12);  // PC 9, light blue
}

TEST(TerminalScreen, TooSmallTerminalAsksForRoomThenRepaints) {
  CursesOnFile term("xterm-256color", 61, 20);
  ASSERT_TRUE(term.ok());
  TerminalScreen screen;
  ScreenFrame frame = BlankFrame();
  Write(frame, 0, 0, "Seite 100", 0x0F);
  EXPECT_TRUE(screen.Draw(frame, Cp437GlyphMap(), true));
  EXPECT_TRUE(screen.too_small());
  // Whole words on each line: both sizes readable.
  const std::wstring top = term.Row(0, 0, 61) + L" " + term.Row(1, 0, 61);
  // The message wraps inside "61 x 20" at this width, so the two rows are joined with a space
  // before searching.
  EXPECT_NE(top.find(L"80 x 25"), std::wstring::npos) << std::string(top.begin(), top.end());
  EXPECT_NE(top.find(L"61 x 20"), std::wstring::npos) << std::string(top.begin(), top.end());
  const long before = term.BytesWritten();
  // The size has not changed since the message was shown, so the second Draw reports nothing sent.
  EXPECT_FALSE(screen.Draw(frame, Cp437GlyphMap(), true));
  EXPECT_EQ(term.BytesWritten(), before);

  // Updates COLS and LINES, which Draw reads to find that there is room now.
  resize_term(25, 80);
  EXPECT_TRUE(screen.Draw(frame, Cp437GlyphMap(), true));
  EXPECT_FALSE(screen.too_small());
  // The three trailing blanks show that the message, which began in this row, has been erased.
  EXPECT_EQ(term.Row(0, 0, 12), L"Seite 100   ");
}

TEST(TerminalColors, PcToAnsiSwapsRedAndBlue) {
  // Bits 0 and 2 change places while bits 1 and 3 stay: 3 (0011) becomes 6 (0110), and 14 (1110)
  // becomes 11 (1011).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcToAnsi(pc), expected[pc]) << pc;
}

TEST(TerminalColors, DirectTypeChosenWhenTheTerminalAnnouncesTrueColour) {
  // Stands in for a terminfo lookup, so the results do not depend on the types installed on the
  // host.
  auto known = [](const std::string& name) {
    return name == "xterm-direct" || name == "tmux-direct";
  };
  struct Case {
    const char* term;
    const char* colorterm;
    const char* chosen;
  };
  const Case cases[] = {
      {"xterm-256color", "truecolor", "xterm-direct"},
      {"xterm-256color", "24bit", "xterm-direct"},
      {"tmux-256color", "truecolor", "tmux-direct"},
      {"xterm", "truecolor", "xterm-direct"},
      {"xterm-256color", "", "xterm-256color"},
      {"screen-256color", "truecolor", "screen-256color"},  // no direct variant known
      {"linux", "truecolor", "linux"},
      {"xterm-direct", "", "xterm-direct"},
  };
  for (const Case& c : cases) {
    // The plus turns the captureless lambda into a plain function pointer.
    EXPECT_EQ(TerminalTypeFor(c.term, c.colorterm, +known), c.chosen)
        << c.term << " " << c.colorterm;
  }
}

}  // namespace
}  // namespace host
