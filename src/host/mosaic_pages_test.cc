// Mosaic pages as real services send them, drawn by the program and taken
// as a picture of the monitor, checked dot for dot: a weather map whose
// labels stand between held mosaics, and a logo of full blocks (0x7F) and
// half blocks that must join without gaps, in 9-dot cells as in 8-dot ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/png_render.h"
#include "host/screen_frame.h"
#include "pc/machine.h"
#include "program/display/render_page.h"
#include "program/hardware/display_adapter.h"
#include "program/program.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using miralux::PageImage;

// What a cell must look like: its PC colour and which of its dots are lit.
enum class Shape { kBlank, kFull, kLeftColumn, kRightColumn, kLetter };
struct Expected {
  Shape shape;
  int colour = 0;  // PC colour of the lit dots
  char letter = 0;
};

class MosaicPagesTest : public ::testing::TestWithParam<bool> {
 protected:
  MosaicPagesTest()
      : home_(fs::temp_directory_path() / ("mosaic_pages_" + std::to_string(::getpid()))),
        machine_(Config(home_)),
        program_(machine_),
        work_(4) {
    program_.acquisition.WorkImages = miralux::PageStore(work_.data(), 4);
    program_.settings.EightDotCharacters = GetParam();
    miralux::SetDisplayMode(program_, 3);
    // A German page, as the demo station's and most recordings' headers say.
    work_[0].fill(' ');
    work_[0][miralux::kImageRow25 + 7] = 0x08;
  }
  ~MosaicPagesTest() override { fs::remove_all(home_); }

  static pc::MachineConfig Config(const fs::path& home) {
    fs::create_directories(home);
    fs::copy_file(std::string(MIRALUX_DATA_DIR) + "/common/miralux.vga", home / "miralux.vga",
                  fs::copy_options::overwrite_existing);
    pc::MachineConfig config;
    config.home = home;
    return config;
  }

  void SetRow(int row, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), work_[0].begin() + row * 40);
  }

  // Every dot of the cells of screen row `row` from column 0 on.
  void CheckRow(const RgbImage& image, const ScreenFrame& frame, int row,
                const std::vector<Expected>& cells) {
    const int w = frame.cell_width;
    const Rgb black = frame.palette[0];
    for (size_t column = 0; column < cells.size(); ++column) {
      const Expected& e = cells[column];
      const Rgb lit = frame.palette[e.colour];
      for (int line = 0; line < 16; ++line) {
        for (int dot = 0; dot < w; ++dot) {
          bool on = false;
          switch (e.shape) {
            case Shape::kBlank:
              break;
            case Shape::kFull:
              on = true;
              break;
            case Shape::kLeftColumn:
              on = dot < 4;
              break;
            case Shape::kRightColumn:
              on = dot >= 4;  // the ninth dot continues the block
              break;
            case Shape::kLetter: {
              const uint8_t bits = pc::Machine::RomFont()[uint8_t(e.letter) * 16 + line];
              on = dot < 8 && (bits >> (7 - dot) & 1);
              break;
            }
          }
          const Rgb got = image.At(static_cast<int>(column) * w + dot, row * 16 + line);
          ASSERT_EQ(got, on ? lit : black)
              << "row " << row << " column " << column << " line " << line << " dot " << dot;
        }
      }
    }
  }

  fs::path home_;
  pc::Machine machine_;
  miralux::Program program_;
  std::vector<PageImage> work_;
};

TEST_P(MosaicPagesTest, WeatherMapAndLogoDotForDot) {
  // Weather map: green land held across the label's colour codes, a yellow
  // label, and the held mosaic after the label is a blank, not its last
  // letter ("PARTLYYY" on a real map).
  SetRow(3, {0x12, 0x1E, 0x7F, 0x7F, 0x03, 'P', 'A', 'R', 'T', 'L', 'Y', 0x12, 0x7F, 0x7F});
  // A temperature among sea: "-3" and then held mosaics, not "-33".
  SetRow(4, {0x14, 0x1E, 0x7F, 0x07, '-', '3', 0x14, 0x14, 0x7F});
  // Capitals in a mosaic run show through, and the colour codes after them
  // repeat the held block, not the last capital.
  SetRow(5, {0x12, 0x1E, 0x7F, 'P', 'A', 'R', 'T', 'L', 'Y', 0x13, 0x12, 0x7F});
  // Logo: red full blocks and half blocks side by side, joined.
  SetRow(6, {0x11, 0x7F, 0x7F, 0x35, 0x6A, 0x7F, 0x20, 0x6A, 0x35});
  miralux::RenderPage(program_, 0);
  const ScreenFrame frame = CaptureScreen(machine_);
  ASSERT_EQ(frame.cell_width, GetParam() ? 8 : 9);
  const RgbImage image = RenderScreenImage(frame);

  const Expected blank{Shape::kBlank};
  const Expected green{Shape::kFull, 2};
  auto yellow = [](char c) { return Expected{Shape::kLetter, 14, c}; };
  CheckRow(image, frame, 3,
           {blank, blank, green, green, blank, yellow('P'), yellow('A'), yellow('R'), yellow('T'),
            yellow('L'), yellow('Y'), blank, green, green});
  const Expected blue{Shape::kFull, 1};
  auto white = [](char c) { return Expected{Shape::kLetter, 15, c}; };
  CheckRow(image, frame, 4,
           {blank, blank, blue, blank, white('-'), white('3'), blank, blank, blue});
  auto green_letter = [](char c) { return Expected{Shape::kLetter, 2, c}; };
  CheckRow(image, frame, 5,
           {blank, blank, green, green_letter('P'), green_letter('A'), green_letter('R'),
            green_letter('T'), green_letter('L'), green_letter('Y'), Expected{Shape::kFull, 14},
            green, green});
  const Expected red{Shape::kFull, 4};
  CheckRow(image, frame, 6,
           {blank,
            red,
            red,
            {Shape::kLeftColumn, 4},
            {Shape::kRightColumn, 4},
            red,
            blank,
            {Shape::kRightColumn, 4},
            {Shape::kLeftColumn, 4}});
}

INSTANTIATE_TEST_SUITE_P(CellWidths, MosaicPagesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EightDot" : "NineDot"; });

}  // namespace
}  // namespace host
