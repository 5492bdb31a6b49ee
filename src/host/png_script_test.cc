/*
 * Runs short scripts against a headless session and checks what the png command leaves behind:
 * pixels of the written files, exit status and messages. The same program also shows that redrawn
 * glyphs turn into sextants in the screen text. MosaicProgram serves all the tests, so a change to
 * its cells or glyphs moves the expected pixels and text.
 */
#include "host/png_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/png_file.h"
#include "host/screen_frame.h"

namespace host {
namespace {

namespace fs = std::filesystem;

pc::MachineConfig Config() {
  pc::MachineConfig config;
  config.home = testing::TempDir();
  return config;
}

// Loads a font in which code 0x80 is the top left mosaic cell and 0x82 the
// bottom row, shows a blinking word and "ä", and then waits for Esc.
int MosaicProgram(pc::Machine& m) {
  std::vector<uint8_t> font(pc::Machine::RomFont(), pc::Machine::RomFont() + 256 * 16);
  for (int line = 0; line < 16; ++line) {
    font[0x80 * 16 + line] = line < 5 ? 0xF0 : 0x00;
    font[0x82 * 16 + line] = line >= 11 ? 0xFF : 0x00;
  }
  m.vga().LoadFont(font.data(), 256, 16, 0);
  m.SetCursorShape(0x20, 0);  // hidden, as the program keeps it
  const std::string text = "\x80\x82\x84 ALARM";
  for (size_t i = 0; i < text.size(); ++i) {
    // Cells 0..3 are the three glyphs and a space; the word takes cells 4..8 with the blink bit
    // set.
    const uint8_t attr = i >= 4 ? 0x8E : 0x07;
    m.PokeWord(0xB800, static_cast<uint16_t>(i * 2),
               static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | attr << 8));
  }
  // 0x011B is scan code 1 with character 0x1B, the Esc key. Other keys are read and dropped.
  while (m.ReadKeyWord() != 0x011B) {
  }
  return 0;
}

// A parse failure and the messages of a run both come back through err; the regular output is
// dropped. When parsing fails the session is not touched.
int RunScript(HeadlessSession& session, const std::string& script, std::string* err) {
  ScriptRunner runner;
  RegisterPngCommand(runner);
  std::istringstream in(script);
  std::vector<ScriptLine> lines;
  std::string error;
  if (!runner.Parse(in, "test", &lines, &error)) {
    *err = error;
    return kScriptSyntaxError;
  }
  std::ostringstream out, messages;
  const int status = runner.Run(session, lines, "test", out, messages);
  *err = messages.str();
  return status;
}

TEST(PngScriptCommand, WritesBothBlinkPhases) {
  HeadlessSession session(Config(), MosaicProgram);
  const fs::path light = fs::path(testing::TempDir()) / "script_light.png";
  const fs::path dark = fs::path(testing::TempDir()) / "script_dark.png";
  std::string err;
  // No line presses Esc, so the program is still waiting at the end and this status is the
  // expected one. The wait gives it time to draw before the first picture.
  ASSERT_EQ(
      RunScript(session, "wait 1\npng " + light.string() + "\npng \"" + dark.string() + "\" dark\n",
                &err),
      kScriptEndedWhileRunning)
      << err;
  RgbImage a, b;
  std::string error;
  ASSERT_TRUE(ReadPngFile(light, &a, &error)) << error;
  ASSERT_TRUE(ReadPngFile(dark, &b, &error)) << error;
  ASSERT_EQ(a.width, 720);
  ASSERT_EQ(a.height, 400);
  // The mosaic glyph the program loaded is drawn: top left block of 0x80.
  EXPECT_EQ(a.At(1, 1), (Rgb{0xAA, 0xAA, 0xAA}));
  // Dot 6 lies in the right half of the cell, which the glyph leaves empty.
  EXPECT_EQ(a.At(6, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(a.At(9 + 6, 14), (Rgb{0xAA, 0xAA, 0xAA}));
  // Only the blinking word differs between the phases.
  int differing = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      ++differing;
      EXPECT_TRUE(y < 16 && x >= 4 * 9 && x < 9 * 9) << x << "," << y;
    }
  }
  EXPECT_GT(differing, 0);
}

TEST(PngScriptCommand, ReportsUnwritableFilesAndBadOptions) {
  HeadlessSession session(Config(), MosaicProgram);
  std::string err;
  // The arguments are in order here, so the failure comes from the action at run time, with the
  // file and line in front.
  EXPECT_EQ(RunScript(session, "png /nonexistent-dir/shot.png\n", &err), kScriptSyntaxError);
  EXPECT_NE(err.find("test:1"), std::string::npos) << err;
  EXPECT_NE(err.find("/nonexistent-dir/shot.png"), std::string::npos) << err;

  // This one fails while parsing, before the wait on the first line can run.
  EXPECT_EQ(RunScript(session, "wait 1\npng a.png bright\n", &err), kScriptSyntaxError);
  EXPECT_NE(err.find("bright"), std::string::npos) << err;
  EXPECT_EQ(RunScript(session, "png\n", &err), kScriptSyntaxError);
}

TEST(LoadedFontCharacterMap, HeadlessScreenShowsMosaicsAsSextants) {
  HeadlessSession session(Config(), MosaicProgram);
  session.SetCharacterMap(LoadedFontCharacterMap());
  session.Wait(1);
  // SEXTANT-1, SEXTANT-56, then the umlaut of code page 437.
  EXPECT_EQ(session.ScreenRow(0), "\U0001FB00\U0001FB2D\u00E4 ALARM");
}

}  // namespace
}  // namespace host
