/*
 * Runs the display adapter code on an emulated PC and reads the result back from the emulated VGA:
 * registers, palette, font memory and screen text. The fixture gives each test its own home
 * folder, machine and program, and the font files a test needs are written into that folder as
 * miralux.vga. Tests set a video mode first, then call the function under test. Fatal errors
 * surface as a pc::Terminated exception, so the exit code and the message left on the screen can
 * both be checked. The last test does without the fixture and loads the shipped character set from
 * the data folders.
 */
#include "program/hardware/display_adapter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/display/char_tables.h"
#include "program/program.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

// A font file whose every byte says where it came from, so misplaced or
// extra bytes show.
std::vector<uint8_t> FontBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The i / 256 term keeps the pattern from repeating every 256 bytes, since 256 * 31 is a
  // multiple of 256: byte 0 is 5, byte 256 is 6.
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 31 + i / 256 + 5);
  return bytes;
}

class DisplayAdapterTest : public testing::Test {
 protected:
  DisplayAdapterTest() {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    home_ =
        fs::temp_directory_path() / ("display_adapter_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    pc::MachineConfig config;
    config.home = home_;
    machine_ = std::make_unique<pc::Machine>(config);
    p_ = std::make_unique<Program>(*machine_);
  }
  ~DisplayAdapterTest() override { fs::remove_all(home_); }

  Program& p() { return *p_; }
  pc::Vga& vga() { return machine_->vga(); }

  void WriteFontFile(const std::vector<uint8_t>& bytes) {
    std::ofstream out(home_ / "miralux.vga", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Glyph `code` as the adapter holds it, all 32 bytes.
  std::vector<uint8_t> Glyph(int code) {
    // A glyph slot is 32 bytes whatever the visible character height, so 'A' (0x41) starts at
    // offset 2080.
    const uint8_t* g = vga().plane2() + code * 32;
    return {g, g + 32};
  }
  // The built-in font is packed at 16 bytes a glyph. The other 16 stay zero here, so a comparison
  // with Glyph also demands that the lower half of the slot is blank.
  std::vector<uint8_t> RomGlyph(int code) {
    std::vector<uint8_t> g(32, 0);
    std::memcpy(g.data(), pc::Machine::RomFont() + code * 16, 16);
    return g;
  }
  std::string ScreenText() {
    std::string text;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < machine_->ScreenColumns(); ++column)
        text += char(machine_->ScreenChar(column, row));
      // The line break keeps a search from matching text that runs from one row into the next.
      text += '\n';
    }
    return text;
  }
  // Text mode access: planes 0 and 1, odd/even, memory at 0xB800.
  void ExpectTextAccess() {
    EXPECT_EQ(vga().sequencer(2), 0x03);
    EXPECT_EQ(vga().sequencer(4), 0x03);
    EXPECT_EQ(vga().graphics(4), 0x00);
    EXPECT_EQ(vga().graphics(5), 0x10);
    EXPECT_EQ(vga().graphics(6), 0x0E);
    EXPECT_FALSE(vga().MapsSegmentA000());
  }

  fs::path home_;
  // The program is built on the machine, so the machine is declared first and destroyed last.
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Program> p_;
};

TEST_F(DisplayAdapterTest, FontPlaneRegisterSequences) {
  machine_->SetVideoMode(3);
  FontPlaneOpen(p());
  EXPECT_EQ(vga().sequencer(0), 0x03);
  EXPECT_EQ(vga().sequencer(2), 0x04);
  EXPECT_EQ(vga().sequencer(4), 0x07);
  EXPECT_EQ(vga().graphics(4), 0x02);
  EXPECT_EQ(vga().graphics(5), 0x00);
  EXPECT_EQ(vga().graphics(6), 0x00);
  EXPECT_TRUE(vga().MapsSegmentA000());
  FontPlaneClose(p());
  EXPECT_EQ(vga().sequencer(0), 0x03);
  ExpectTextAccess();
}

TEST_F(DisplayAdapterTest, FontPlaneCloseInMonochromeMode) {
  machine_->SetVideoMode(7);
  FontPlaneOpen(p());
  FontPlaneClose(p());
  // FontPlaneClose writes 0x0E first and then replaces it with 0x08 because the mode is 7, so the
  // other text modes' value must not survive.
  EXPECT_EQ(vga().graphics(6), 0x08);
  EXPECT_FALSE(vga().MapsSegmentA000());
}

TEST_F(DisplayAdapterTest, PalettesWriteYellowWhiteAndRed) {
  machine_->SetVideoMode(3);
  SetBrightPalette(p());
  EXPECT_EQ(vga().PaletteRegister(6), 0x3E);
  EXPECT_EQ(vga().PaletteRegister(7), 0x3F);
  EXPECT_EQ(vga().PaletteRegister(4), 0x24);
  EXPECT_TRUE(vga().display_enabled());
  // Three index and value pairs plus the final 0x20 make seven writes, an odd number. Only the
  // status read at the end of WritePalette brings the flip-flop back to expecting an index.
  EXPECT_FALSE(vga().attribute_expects_data());
  SetNormalPalette(p());
  EXPECT_EQ(vga().PaletteRegister(6), 0x06);
  EXPECT_EQ(vga().PaletteRegister(7), 0x07);
  EXPECT_EQ(vga().PaletteRegister(4), 0x04);
  EXPECT_EQ(vga().PaletteRegister(1), 0x01);  // others untouched
  EXPECT_TRUE(vga().display_enabled());
}

TEST_F(DisplayAdapterTest, PaletteWorksWhateverStateTheFlipFlopWasIn) {
  machine_->SetVideoMode(3);
  machine_->Out(0x3C0, 0x25);  // leaves the flip-flop expecting data
  // Without the status read at the start of WritePalette, the first index, 6, would be taken as
  // data and each later index and value would swap roles.
  SetBrightPalette(p());
  EXPECT_EQ(vga().PaletteRegister(6), 0x3E);
  EXPECT_EQ(vga().PaletteRegister(4), 0x24);
}

TEST_F(DisplayAdapterTest, CellWidthSwitches) {
  machine_->SetVideoMode(3);
  // Bit 0 alone selects the cell width. The rest of the clocking register is remembered to prove
  // that the read-modify-write preserves it in both directions.
  const uint8_t other_clocking_bits = vga().sequencer(1) & 0xFE;
  SetEightDotCells(p());
  EXPECT_EQ(vga().CellWidth(), 8);
  EXPECT_EQ(vga().DotClockSelect(), 0);
  EXPECT_EQ(vga().sequencer(1) & 0xFE, other_clocking_bits);
  EXPECT_EQ(vga().sequencer(0), 0x03);  // out of reset again
  SetNineDotCells(p());
  EXPECT_EQ(vga().CellWidth(), 9);
  EXPECT_EQ(vga().DotClockSelect(), 1);
  EXPECT_EQ(vga().sequencer(1) & 0xFE, other_clocking_bits);
  EXPECT_EQ(vga().sequencer(0), 0x03);
}

TEST_F(DisplayAdapterTest, LoadsTheFirst8192BytesOfTheFile) {
  // The exact size and a longer file: of the 10000 bytes the last 1808 must be ignored.
  const struct { size_t size; } cases[] = {{8192}, {10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    machine_->SetVideoMode(3);
    const std::vector<uint8_t> file = FontBytes(c.size);
    WriteFontFile(file);
    LoadVgaFont(p());
    for (int code : {0, 1, 0x41, 0x80, 0xFF})
      EXPECT_EQ(Glyph(code), std::vector<uint8_t>(&file[code * 32], &file[code * 32 + 32])) << code;
    // Nothing beyond font block 0 was touched by the rest of the file.
    for (size_t i = 8192; i < 10000; ++i) ASSERT_EQ(vga().plane2()[i], 0) << i;
    ExpectTextAccess();
    // Screen memory is text memory again.
    machine_->Poke(0xB800, 0, 'Z');
    EXPECT_EQ(machine_->ScreenChar(0, 0), 'Z');
  }
}

TEST_F(DisplayAdapterTest, BadFontFileEndsTheProgram) {
  struct Case {
    const char* what;
    int size;  // -1: no file; -2: a folder of that name
    const char* message;
  };
  // A missing file and a folder fail with the DOS errors 2 and 5. An empty file and one that is a
  // single byte short read without a DOS error, and LoadVgaFont turns the low byte count into 100.
  const Case cases[] = {{"missing", -1, "Dateifehler :   2"},
                        {"unreadable", -2, "Dateifehler :   5"},
                        {"empty", 0, "Dateifehler : 100"},
                        {"short", 8191, "Dateifehler : 100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home_ / "miralux.vga");
    if (c.size >= 0) WriteFontFile(FontBytes(size_t(c.size)));
    if (c.size == -2) fs::create_directory(home_ / "miralux.vga");
    machine_->SetVideoMode(3);
    // With a foreign font in place beforehand, finding the ROM glyphs afterwards proves that the
    // failure path put them back.
    vga().LoadFont(FontBytes(8192).data(), 256, 32);  // something other than the ROM font
    // Stays -1 if LoadVgaFont returns normally, which then fails the exit code check.
    int code = -1;
    try {
      LoadVgaFont(p());
    } catch (const pc::Terminated& t) {
      code = t.code;
    }
    EXPECT_EQ(code, 1);
    EXPECT_NE(ScreenText().find(c.message), std::string::npos) << ScreenText();
    for (int glyph : {0x41, 0x80, 0xC9}) EXPECT_EQ(Glyph(glyph), RomGlyph(glyph)) << glyph;
    ExpectTextAccess();
  }
}

TEST_F(DisplayAdapterTest, SetDisplayModeAppliesTheSettings) {
  const std::vector<uint8_t> file = FontBytes(8192);
  WriteFontFile(file);
  struct Case {
    uint8_t mode;
    bool font, bright, eight;
  };
  // The order matters: the second case follows one with the file's font and 8-dot cells, yet
  // expects the ROM glyph and 9 dots. SetDisplayMode has no call that switches these two off, so
  // the mode switch itself must reset them.
  const Case cases[] = {{1, true, true, true},
                        {3, false, false, false},
                        {3, true, false, true},
                        {1, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << c.font << c.bright << c.eight);
    p().settings.UseVgaFont = c.font;
    p().settings.BrightColours = c.bright;
    p().settings.EightDotCharacters = c.eight;
    SetDisplayMode(p(), c.mode);
    EXPECT_EQ(machine_->VideoMode(), c.mode);
    EXPECT_EQ(machine_->ScreenColumns(), c.mode == 1 ? 40 : 80);
    EXPECT_EQ(p().ui.ScreenColumns, c.mode == 1 ? 40 : 80);
    EXPECT_EQ(machine_->ScreenAttr(10, 10), 0x0F);  // white on black
    // Glyph 0xA4 occupies bytes 5248 to 5279 of the file.
    EXPECT_EQ(Glyph(0xA4),
              c.font ? std::vector<uint8_t>(&file[0xA4 * 32], &file[0xA5 * 32]) : RomGlyph(0xA4));
    EXPECT_EQ(vga().PaletteRegister(7), c.bright ? 0x3F : 0x07);
    EXPECT_EQ(vga().PaletteRegister(4), c.bright ? 0x24 : 0x04);
    EXPECT_EQ(vga().CellWidth(), c.eight ? 8 : 9);
  }
}

TEST_F(DisplayAdapterTest, RestoreRomFontUndoesTheLoadedSet) {
  WriteFontFile(FontBytes(8192));
  machine_->SetVideoMode(3);
  LoadVgaFont(p());
  // Makes sure the file's font is really loaded; otherwise the comparison below would pass even if
  // RestoreRomFont did nothing.
  ASSERT_NE(Glyph('A'), RomGlyph('A'));
  RestoreRomFont(p());
  for (int code = 0; code < 256; ++code) ASSERT_EQ(Glyph(code), RomGlyph(code)) << code;
}

TEST(DisplayAdapterDataTest, LoadsTheShippedCharacterSetFromTheDataFolder) {
  // No copy in the program's folder: the file is found beside the text
  // resources, as installed.
  const fs::path home = fs::temp_directory_path() / ("display_data_" + std::to_string(::getpid()));
  fs::create_directories(home);
  pc::MachineConfig config;
  config.home = home;
  config.resource_dirs = {fs::path(MIRALUX_DATA_DIR) / "en", fs::path(MIRALUX_DATA_DIR) / "common"};
  pc::Machine machine(config);
  Program p(machine);
  p.settings.UseVgaFont = true;
  SetDisplayMode(p, 3);
  // In teletext mosaics 0x7F has all six blocks set and 0x35 the three on the left. Each scan line
  // is one byte with the leftmost dot in the top bit, hence 0xFF and 0xF0 on all 16 lines.
  const uint8_t* full_block = machine.vga().Glyph(MosaicFontCharTable[0x7F]);
  const uint8_t* left_column = machine.vga().Glyph(MosaicFontCharTable[0x35]);
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(full_block[line], 0xFF) << line;
    EXPECT_EQ(left_column[line], 0xF0) << line;
  }
  const uint8_t* letter = machine.vga().Glyph('A');
  // The shipped set is expected to keep the built-in shape of 'A'.
  EXPECT_TRUE(std::equal(letter, letter + 16, pc::Machine::RomFont() + 'A' * 16));
  fs::remove_all(home);
}

}  // namespace
}  // namespace miralux
