// The PNG export draws a saved page as the program's own screen shows it in
// 40 columns: the weather map of the demo station, cached by the program,
// exported, and held against a picture of the program's screen showing it.
#include <gtest/gtest.h>

#include <sstream>

#include "archive/archive_command.h"
#include "archive/page_cells.h"
#include "host/png_file.h"
#include "host/png_render.h"
#include "host/screen_frame.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

TEST(ArchivePictureTest, PngExportEqualsTheScreenIn40Columns) {
  RunOptions options;
  options.setup = [](Settings& s) { s.FastCollection = true; };
  ProgramRun run(options);
  ASSERT_TRUE(run.WaitFor("Main menu", 30)) << run.Screen();
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "401")); }, 120));
  run.TypePage("401");
  ASSERT_TRUE(run.WaitFor("Deutschland heute", 30)) << run.Screen();
  run.Type("C", 1);
  ASSERT_EQ(run.machine().VideoMode(), 1);
  const host::RgbImage screen = host::RenderScreenImage(host::CaptureScreen(run.machine()));

  const fs::path out = run.home() / "pictures";
  std::ostringstream said, errors;
  ASSERT_EQ(archive::RunArchiveCommand({"export", "--home", run.home().string(), "--pages", "401",
                                        "--format", "png", out.string()},
                                       said, errors),
            0)
      << errors.str();
  host::RgbImage picture;
  std::string error;
  ASSERT_TRUE(host::ReadPngFile(out / "MIRA" / "401-01.png", &picture, &error)) << error;
  ASSERT_EQ(picture.width, screen.width);
  ASSERT_EQ(picture.height, 24 * 16);

  // Rows the screen draws as the television does: not the header (its
  // clock runs on), nor a double-height row and the one under it, which
  // the screen shows in normal height.
  const std::string file = ReadWholeFile(run.PageFile("MIRA", "401"));
  PageImage image;
  std::copy_n(file.begin(), kPageImageSize, image.begin());
  const archive::PageCells cells = archive::DecodePage(image);
  int compared = 0;
  for (int row = 1; row < archive::kPageRows; ++row) {
    if (cells.double_height[row] || cells.double_height[row - 1]) continue;
    int differing = 0;
    for (int y = row * 16; y < (row + 1) * 16; ++y) {
      for (int x = 0; x < picture.width; ++x) differing += !(picture.At(x, y) == screen.At(x, y));
    }
    EXPECT_EQ(differing, 0) << "row " << row << "\n" << run.Screen();
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

}  // namespace
}  // namespace miralux::e2e
