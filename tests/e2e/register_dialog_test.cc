// The decoder register dialog in the running program, opened from the
// special menu, against the emulated board on the demo service.
#include <gtest/gtest.h>

#include "program_run.h"

namespace miralux::e2e {
namespace {

void OpenRegisterDialog(ProgramRun& run) {
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  run.Type("X");
  ASSERT_TRUE(run.Shows("Special menu")) << run.Screen();
  run.Type("R");
  ASSERT_TRUE(run.Shows("Register 0: modes")) << run.Screen();
}

void Down(ProgramRun& run, int times) {
  for (int i = 0; i < times; ++i) run.Key("Down", 0.05);
}

TEST(RegisterDialogE2eTest, BitWritesReachTheChip) {
  ProgramRun run;
  OpenRegisterDialog(run);
  const board::Registers& chip = run.rig()->board().chip().registers();
  // Register 7, bit 5: the chip reveals.
  run.Type("7");
  Down(run, 5);
  run.Key("Enter");
  EXPECT_EQ(chip[7], 0x00) << "a bit line alone writes nothing";
  Down(run, 3);
  run.Key("Enter");
  EXPECT_EQ(chip[7], 0x20);
  EXPECT_TRUE(run.rig()->board().chip().reveal());
  // Register 0, bits 0 and 7. The status reads of the running acquisition
  // set and clear bit 0 again, so bit 7 is what stays.
  run.Type("0");
  run.Key("Enter");
  Down(run, 7);
  run.Key("Enter");
  Down(run, 1);
  run.Key("Enter");
  EXPECT_EQ(chip[0] & 0x80, 0x80);
  EXPECT_TRUE(run.Shows("Register 0: modes"));
  run.Key("Esc");
  EXPECT_FALSE(run.Shows("Register 0: modes"));
  EXPECT_TRUE(run.Shows("Special menu"));
}

TEST(RegisterDialogE2eTest, MarkedPageRequestEndsAfterOneArrival) {
  ProgramRun run;
  OpenRegisterDialog(run);
  // Page memory 2, page 150, capture once.
  run.Type("2");
  run.Key("Enter");
  run.Type("2");
  run.Key("Enter");
  Down(run, 1);
  run.Key("Enter");
  run.Type("150");
  run.Key("Enter");
  Down(run, 2);
  run.Key("Enter");
  ASSERT_TRUE(run.Shows("Every transmission    off")) << run.Screen();
  Down(run, 2);
  run.Key("Enter", 0);
  ASSERT_TRUE(run.WaitFor("Fetching page 150", 2)) << run.Screen();
  // No key: the test ends by itself with the first arrival.
  ASSERT_TRUE(run.WaitForGone("Fetching page 150", 20)) << run.Screen();
  EXPECT_TRUE(run.Shows("Register  2"));
  EXPECT_FALSE(run.Shows("Time-out"));
  run.Key("Esc");
  run.Key("Esc");
  run.Key("Esc");
  EXPECT_TRUE(run.Shows("Main menu"));
  // The page on show is 100 again: the next page is 101.
  run.Type("+");
  EXPECT_TRUE(run.WaitFor("Page   101", 10)) << run.Screen();
}

TEST(RegisterDialogE2eTest, TextWrittenIntoAPageMemoryIsListedBack) {
  ProgramRun run;
  OpenRegisterDialog(run);
  // Page memory 6, row 10, column 0: write "HELLO", then read 8 bytes.
  run.Type("8");
  run.Key("Enter");
  run.Type("6");
  run.Key("Enter");
  Down(run, 2);
  run.Key("Enter");
  run.Type("10");
  run.Key("Enter");
  Down(run, 2);
  run.Key("Enter");  // write on
  Down(run, 2);
  run.Key("Enter");
  ASSERT_TRUE(run.Shows("Text to write")) << run.Screen();
  run.Type("HELLO");
  run.Key("Enter");
  run.Key("Up");
  run.Key("Up");
  run.Key("Enter");  // write off
  Down(run, 2);
  run.Key("Enter");
  ASSERT_TRUE(run.WaitFor("Page memory bytes", 2)) << run.Screen();
  EXPECT_TRUE(run.Shows("10, 0: 48 45 4C 4C 4F 20 20 20")) << run.Screen();
  run.Key("Enter");
  run.Key("Esc");
  run.Key("Esc");
}

TEST(RegisterDialogE2eTest, StatusShowsTheSignal) {
  ProgramRun run;
  OpenRegisterDialog(run);
  run.Type("S");
  ASSERT_TRUE(run.WaitFor("Decoder status", 2)) << run.Screen();
  EXPECT_TRUE(run.Shows("Video signal         on")) << run.Screen();
  EXPECT_TRUE(run.Shows("Teletext             on"));
  EXPECT_TRUE(run.Shows("Bit 7                on"));
  run.Key("Enter");
  EXPECT_FALSE(run.Shows("Decoder status"));
  run.Key("Esc");
}

}  // namespace
}  // namespace miralux::e2e
