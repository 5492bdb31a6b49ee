#include "program/setup/setup_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "program/hardware/display_adapter.h"
#include "program/ui/keys.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

TEST(SetupDialogTest, PortAddressEntries) {
  struct Case {
    const char* field;
    bool valid;
    uint16_t port;
  };
  const Case cases[] = {
      {"$3BC", true, 0x3BC}, {"$300", true, 0x300}, {"956 ", true, 956}, {" 956", true, 956},
      {"$378", true, 0x378}, {"0   ", true, 0},     {"$3B ", false, 0},  {"3BC ", false, 0},
      {"    ", false, 0},    {"$   ", false, 0},    {"$3 C", false, 0},  {"9$56", false, 0},
      {"$$30", false, 0},    {"12 4", false, 0},
  };
  for (const Case& c : cases) {
    uint16_t port = 0xABC;
    EXPECT_EQ(ParsePortAddress(c.field, port), c.valid) << c.field;
    EXPECT_EQ(port, c.valid ? c.port : 0xABC) << c.field;
  }
}

TEST(SetupDialogTest, MaskEntries) {
  struct Case {
    const char* field;
    bool valid;
    uint8_t mask;
  };
  const Case cases[] = {
      // Plain masks in both forms.
      {"$80", true, 0x80},
      {"128", true, 0x80},
      {"$01", true, 0x01},
      {"3  ", true, 3},
      // Seven bits set would leave a single bit the wrong way.
      {"$FE", false, 0},
      {"$EF", false, 0},
      {"254", false, 0},
      {"$7F", false, 0},
      // Other bit counts are fine; the low 8 bits of a larger number count.
      {"$FF", true, 0xFF},
      {"$00", true, 0x00},
      {"300", true, 300 & 0xFF},
      // Malformed.
      {"$8 ", false, 0},
      {"$800", false, 0},
      {"   ", false, 0},
      {"8$ ", false, 0},
  };
  for (const Case& c : cases) {
    uint8_t mask = 0x5A;
    EXPECT_EQ(ParseMask(c.field, mask), c.valid) << c.field;
    EXPECT_EQ(mask, c.valid ? c.mask : 0x5A) << c.field;
  }
}

// A first start gives the setup dialog the keys D, H and S: its lines 1
// (page file folder), 2 (hardware) and 14 (save) must carry them, and no
// other line of the dialog, in either language.
TEST(SetupDialogTest, FirstStartKeysAreTheHotKeysOfTheirLines) {
  for (const char* language : {"de", "en"}) {
    std::ifstream in(std::filesystem::path(MIRALUX_SOURCE_DIR) / "data" / language / "VTMENUE.MLX",
                     std::ios::binary);
    ASSERT_TRUE(in) << language;
    std::map<int, std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      NumberedLine entry = ReadNumberedLine(line);
      if (entry.number >= 62 && entry.number <= 76) lines[entry.number] = entry.text;
    }
    ASSERT_EQ(lines.size(), 15u) << language;
    std::map<HotKey, int> owner;
    for (const auto& [number, text] : lines) {
      const size_t comma = text.find(',');
      ASSERT_NE(comma, std::string::npos) << language << " " << number;
      owner[ParseKeyName(text.substr(0, comma))] = number - 61;
    }
    EXPECT_EQ(owner[ParseKeyName("D")], 1) << language;
    EXPECT_EQ(owner[ParseKeyName("H")], 2) << language;
    EXPECT_EQ(owner[ParseKeyName("S")], 14) << language;
    EXPECT_EQ(owner.size(), 15u) << language << ": two lines share a hot key";
  }
}

// Dialogs driven by keys as a user types them.
class DialogKeysTest : public testing::UiFixture {
 protected:
  DialogKeysTest() { LoadTextResources(p()); }
};

// Each of the nine lines edits its own field of its own port line; a bad
// entry is refused and asked again, Esc keeps the old value.
TEST_F(DialogKeysTest, EveryLineSetsItsOwnField) {
  namespace keys = testing::keys;
  Settings& s = p().settings;
  s.SdaOutLine = {0x378, 0x01, true};
  s.SdaInLine = {0x379, 0x80, false};
  s.SclOutLine = {0x378, 0x02, false};
  auto entry = [&](char line, const std::string& text) {
    TypeText(std::string(1, line));
    Type({keys::kCtrlY});
    TypeText(text);
    Type({keys::kEnter});
  };
  entry('1', "$2F8");
  entry('2', "$10");
  TypeText("3N");  // SDA out no longer inverted
  entry('4', "$2F9");
  entry('5', "$7F");     // refused: seven bits set
  Type({keys::kEnter});  // closes the error box
  Type({keys::kCtrlY});
  TypeText("$40");
  Type({keys::kEnter});
  TypeText("6Y");
  entry('7', "$3B");                 // refused: too short
  Type({keys::kEnter, keys::kEsc});  // the error box; Esc keeps the old port
  entry('8', "$04");
  TypeText("9Y");
  Type({keys::kEsc});
  PortLinesDialog(p());
  EXPECT_TRUE(script_done());
  EXPECT_EQ(s.SdaOutLine, (PortLine{0x2F8, 0x10, false}));
  EXPECT_EQ(s.SdaInLine, (PortLine{0x2F9, 0x40, true}));
  EXPECT_EQ(s.SclOutLine, (PortLine{0x378, 0x04, true}));
}

// Each line switches its setting and the adapter at once, both ways.
TEST_F(DialogKeysTest, DisplayDialogSwitchesSettingAndAdapter) {
  namespace keys = testing::keys;
  Settings& s = p().settings;
  s.UseVgaFont = true;
  s.EightDotCharacters = false;
  s.BrightColours = false;
  SetNineDotCells(p());
  SetNormalPalette(p());
  const pc::Vga& vga = m().vga();
  Type({keys::kDown, keys::kEnter});
  Then([&] {
    EXPECT_TRUE(s.EightDotCharacters);
    EXPECT_EQ(vga.CellWidth(), 8);
    EXPECT_EQ(vga.PaletteRegister(6), 0x06);
  });
  Type({keys::kDown, keys::kEnter});
  Then([&] {
    EXPECT_TRUE(s.BrightColours);
    EXPECT_EQ(vga.PaletteRegister(6), 0x3E);
  });
  Type({keys::kEnter});
  Then([&] {
    EXPECT_FALSE(s.BrightColours);
    EXPECT_EQ(vga.PaletteRegister(6), 0x06);
  });
  Type({keys::kUp, keys::kUp, keys::kEnter, keys::kEsc});
  DisplaySettingsDialog(p());
  EXPECT_TRUE(script_done());
  EXPECT_FALSE(s.UseVgaFont);
  EXPECT_TRUE(s.EightDotCharacters);
  EXPECT_EQ(vga.CellWidth(), 8);
}

}  // namespace
}  // namespace miralux
