// Pages of every national sub-set, one per option set, through every way a
// page leaves the program: the screen codes and the font behind them, the
// terminal's reading of that font, the PNG picture, the text export and the
// printer spool. The expected letters are the standard's, per cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_render.h"
#include "host/screen_frame.h"
#include "pc/machine.h"
#include "program/display/national_glyphs.h"
#include "program/display/render_page.h"
#include "program/files/printing.h"
#include "program/hardware/display_adapter.h"
#include "program/program.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using miralux::PageImage;

struct SubsetPage {
  const char* name;
  uint8_t group;            // character set designation group
  uint8_t option;           // C12 * 4 + C13 * 2 + C14
  std::string letters;      // UTF-8, the 13 positions in order
  std::string export_text;  // code page 437 as written to files
  // The printer's table where code page 437 lacks letters (ESC ( t number)
  // and the page's letters in it.
  uint8_t printer_table = 1;
  std::string printed = export_text;
};

const SubsetPage kPages[] = {
    {"english", 0, 0, "£$@←½→↑#—¼‖¾÷",
     "\x9C"
     "$@<"
     "\xAB"
     ">^#-"
     "\xAC"
     "|3"
     "\xF6"},
    {"german", 0, 1, "#$§ÄÖÜ^_°äöüß",
     "#$"
     "\x15"
     "\x8E"
     "\x99"
     "\x9A"
     "^_"
     "\xF8"
     "\x84"
     "\x94"
     "\x81"
     "\xE1"},
    {"swedish", 0, 2, "#¤ÉÄÖÅÜ_éäöåü",
     "#$"
     "\x90"
     "\x8E"
     "\x99"
     "\x8F"
     "\x9A"
     "_"
     "\x82"
     "\x84"
     "\x94"
     "\x86"
     "\x81"},
    {"italian", 0, 3, "£$é°ç→↑#ùàòèì",
     "\x9C"
     "$"
     "\x82"
     "\xF8"
     "\x87"
     ">^#"
     "\x97"
     "\x85"
     "\x95"
     "\x8A"
     "\x8D"},
    {"french", 0, 4, "éïàëêùî#èâôûç",
     "\x82"
     "\x8B"
     "\x85"
     "\x89"
     "\x88"
     "\x97"
     "\x8C"
     "#"
     "\x8A"
     "\x83"
     "\x93"
     "\x96"
     "\x87"},
    {"portuguese", 0, 5, "ç$¡áéíóú¿üñèà",
     "\x87"
     "$"
     "\xAD"
     "\xA0"
     "\x82"
     "\xA1"
     "\xA2"
     "\xA3"
     "\xA8"
     "\x81"
     "\xA4"
     "\x8A"
     "\x85"},
    {"czech", 0, 6, "#ůčťžýířéáěúš",
     "#uctzy"
     "\xA1"
     "r"
     "\x82"
     "\xA0"
     "e"
     "\xA3"
     "s",
     10, "#\x85\x9F\x9C\xA7\xEC\xA1\xFD\x82\xA0\xD8\xA3\xE7"},
    {"polish", 1, 0, "#ńąƵŚŁćóężśłź",
     "#naZSLc"
     "\xA2"
     "ezslz",
     10, "#\xE4\xA5Z\x97\x9D\x86\xA2\xA9\xBE\x98\x88\xAB"},
    {"turkish", 2, 6, "₺ğİŞÖÇÜĞışöçü",
     "LgIS"
     "\x99"
     "\x80"
     "\x9A"
     "Gis"
     "\x94"
     "\x87"
     "\x81",
     11, "L\xA7\x98\x9E\x99\x80\x9A\xA6\x8D\x9F\x94\x87\x81"},
    {"serbian", 3, 5, "#ËČĆŽĐŠëčćžđš",
     "#ECCZDS"
     "\x89"
     "cczds",
     10, "#\xD3\xAC\x8F\xA6\xD1\xE6\x89\x9F\x86\xA7\xD0\xE7"},
    {"romanian", 3, 7, "#¤ŢÂŞĂÎıţâşăî",
     "#$TASAIit"
     "\x83"
     "sa"
     "\x8C",
     10, "#\xCF\xDD\xB6\xB8\xC6\xD7i\xEE\x83\xAD\xC7\x8C"},
    {"estonian", 4, 2, "#õŠÄÖŽÜÕšäöžü",
     "#oS"
     "\x8E"
     "\x99"
     "Z"
     "\x9A"
     "Os"
     "\x84"
     "\x94"
     "z"
     "\x81",
     10, "#o\xE6\x8E\x99\xA6\x9AO\xE7\x84\x94\xA7\x81"},
    {"lettish", 4, 3, "#$ŠėęŽčūšąųžį", "#$SeeZcusauzi", 10,
     "#$\xE6"
     "e\xA9\xA6\x9F"
     "u\xE7\xA5"
     "u\xA7"
     "i"},
};

std::vector<char32_t> DecodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = c << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

class NationalPagesTest : public ::testing::Test {
 protected:
  NationalPagesTest()
      : home_(fs::temp_directory_path() / ("national_pages_" + std::to_string(::getpid()))),
        machine_(Config(home_)),
        program_(machine_),
        subpages_(1),
        work_(4) {
    program_.acquisition.SubpageStore = miralux::PageStore(subpages_.data(), 1);
    program_.acquisition.WorkImages = miralux::PageStore(work_.data(), 4);
    miralux::SetDisplayMode(program_, 3);
    miralux::PrinterOpen(program_);
  }
  ~NationalPagesTest() override { fs::remove_all(home_); }

  static pc::MachineConfig Config(const fs::path& home) {
    fs::create_directories(home);
    fs::copy_file(std::string(MIRALUX_DATA_DIR) + "/common/miralux.vga", home / "miralux.vga",
                  fs::copy_options::overwrite_existing);
    pc::MachineConfig config;
    config.home = home;
    config.printer = (home / "spool.prn").string();
    return config;
  }

  // Row 1: white, then the 13 national positions; row 25 the option bits as
  // the decoder stores them (C12, C13, C14 in bits 1..3).
  void ShowSubsetPage(const SubsetPage& page) {
    PageImage& image = subpages_[0];
    image.fill(' ');
    image[40] = 0x07;
    for (int i = 0; i < miralux::kNationalPositionCount; ++i)
      image[41 + i] = miralux::kNationalPositions[i];
    image[miralux::kImageRow25 + 7] = static_cast<uint8_t>(
        (page.option >> 2 & 1) << 1 | (page.option >> 1 & 1) << 2 | (page.option & 1) << 3);
    program_.display.NationalGroup = page.group;
    miralux::RenderPage(program_, 1);
  }

  std::string Spool() {
    std::ifstream in(home_ / "spool.prn", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path home_;
  pc::Machine machine_;
  miralux::Program program_;
  std::vector<PageImage> subpages_;
  std::vector<PageImage> work_;
};

TEST_F(NationalPagesTest, EverySubsetShowsExportsAndPrintsItsLetters) {
  MachineGlyphs glyphs;
  for (const SubsetPage& page : kPages) {
    SCOPED_TRACE(page.name);
    const std::vector<char32_t> letters = DecodeUtf8(page.letters);
    ASSERT_EQ(letters.size(), 13u);
    ShowSubsetPage(page);

    // The terminal reads each cell's glyph in the loaded font.
    const GlyphMap& map = glyphs.Get(machine_);
    for (int i = 0; i < 13; ++i) {
      EXPECT_EQ(map.character[machine_.ScreenChar(1 + i, 1)], letters[i]) << "cell " << i;
    }

    // The picture: every dot of the eight of each cell as the letter's glyph.
    const ScreenFrame frame = CaptureScreen(machine_);
    const RgbImage image = RenderScreenImage(frame);
    for (int i = 0; i < 13; ++i) {
      const miralux::GlyphLines glyph = miralux::NationalGlyph(letters[i], pc::Machine::RomFont());
      const uint8_t attr = frame.Attr(1 + i, 1);
      const Rgb fg = frame.palette[attr & 0x0F], bg = frame.palette[attr >> 4 & 0x07];
      for (int line = 0; line < 16; ++line) {
        for (int dot = 0; dot < 8; ++dot) {
          const bool lit = glyph[line] >> (7 - dot) & 1;
          ASSERT_EQ(image.At((1 + i) * frame.cell_width + dot, 16 + line), lit ? fg : bg)
              << "cell " << i << " line " << line << " dot " << dot;
        }
      }
    }

    // Text export: code page 437, letters it lacks unaccented.
    miralux::PageAsText(program_, 1, 1);
    EXPECT_EQ(std::string(work_[1].begin() + 41, work_[1].begin() + 54), page.export_text);

    // The printer: the job starts in code page 437 as always; a page whose
    // letters are elsewhere switches to that table before its rows and back
    // to 437 before the job ends.
    const size_t before = Spool().size();
    miralux::PrintSubpages(program_, 1, 1);
    const std::string job = Spool().substr(before);
    const std::string select437("\x1B(t\x03\x00\x01\x01\x00\x1Bt\x01", 11);
    const std::string select = std::string("\x1B(t\x03\x00\x01", 6) +
                               static_cast<char>(page.printer_table) +
                               std::string("\x00\x1Bt\x01", 4);
    ASSERT_EQ(job.find(select437), 0u);
    const size_t letters_at = job.find(" " + page.printed + "   ");
    ASSERT_NE(letters_at, std::string::npos);
    if (page.printer_table == 1) {
      EXPECT_EQ(job.find("\x1B(t", 1), std::string::npos);
    } else {
      const size_t switched = job.find(select, 1);
      const size_t back = job.rfind(select437);
      EXPECT_LT(switched, letters_at);
      EXPECT_GT(back, letters_at);
      EXPECT_EQ(job.compare(back + select437.size(), 3, "\x12\r\n"), 0);  // the job's end
    }
  }
}

// The display dialog loads the character set again while a page is shown;
// the page's letters keep their shapes.
TEST_F(NationalPagesTest, ReloadedCharacterSetKeepsThePagesLetters) {
  ShowSubsetPage(kPages[6]);  // Czech: most letters only in the bank
  miralux::LoadVgaFont(program_);
  MachineGlyphs glyphs;
  const std::vector<char32_t> letters = DecodeUtf8(kPages[6].letters);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(glyphs.Get(machine_).character[machine_.ScreenChar(1 + i, 1)], letters[i]) << i;
  }
}

TEST_F(NationalPagesTest, GermanPagesKeepTheirScreenCodes) {
  ShowSubsetPage(kPages[1]);
  const std::vector<uint8_t> codes = {'#', '$',  0x15, 0x8E, 0x99, 0x9A, '^',
                                      '_', 0xF8, 0x84, 0x94, 0x81, 0xE1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(machine_.ScreenChar(1 + i, 1), codes[i]) << i;
}

}  // namespace
}  // namespace host
