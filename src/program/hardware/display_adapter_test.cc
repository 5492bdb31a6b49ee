#include "program/hardware/display_adapter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/program.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

// A font file whose every byte says where it came from, so misplaced or
// extra bytes show.
std::vector<uint8_t> FontBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 31 + i / 256 + 5);
  return bytes;
}

class DisplayAdapterTest : public testing::Test {
 protected:
  DisplayAdapterTest() {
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
    const uint8_t* g = vga().plane2() + code * 32;
    return {g, g + 32};
  }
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
  SetBrightPalette(p());
  EXPECT_EQ(vga().PaletteRegister(6), 0x3E);
  EXPECT_EQ(vga().PaletteRegister(4), 0x24);
}

TEST_F(DisplayAdapterTest, CellWidthSwitches) {
  machine_->SetVideoMode(3);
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

TEST_F(DisplayAdapterTest, SetDisplayModeAppliesPaletteAndCellWidth) {
  struct Case {
    uint8_t mode;
    bool bright, eight;
  };
  const Case cases[] = {{1, true, true}, {3, false, false}, {3, true, false}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << c.bright << c.eight);
    // Whatever the previous case left behind, the mode switch starts afresh.
    p().settings.UseVgaFont = false;
    p().settings.BrightColours = c.bright;
    p().settings.EightDotCharacters = c.eight;
    SetDisplayMode(p(), c.mode);
    EXPECT_EQ(machine_->VideoMode(), c.mode);
    EXPECT_EQ(machine_->ScreenColumns(), c.mode == 1 ? 40 : 80);
    EXPECT_EQ(p().ui.ScreenColumns, c.mode == 1 ? 40 : 80);
    EXPECT_EQ(Glyph(0xA4), RomGlyph(0xA4));
    EXPECT_EQ(vga().PaletteRegister(7), c.bright ? 0x3F : 0x07);
    EXPECT_EQ(vga().PaletteRegister(4), c.bright ? 0x24 : 0x04);
    EXPECT_EQ(vga().CellWidth(), c.eight ? 8 : 9);
    EXPECT_EQ(machine_->ScreenAttr(10, 10), 0x0F);  // white on black
  }
}

TEST_F(DisplayAdapterTest, RestoreRomFontPutsTheBuiltInSetBack) {
  machine_->SetVideoMode(3);
  vga().LoadFont(FontBytes(8192).data(), 256, 32);
  ASSERT_NE(Glyph('A'), RomGlyph('A'));
  RestoreRomFont(p());
  for (int code = 0; code < 256; ++code) ASSERT_EQ(Glyph(code), RomGlyph(code)) << code;
}

}  // namespace
}  // namespace miralux
