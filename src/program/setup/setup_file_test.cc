/*
 * Checks the conversion between lines and settings without a drive or a running program. Most
 * tests start from DefaultLines, replace one line through LoadWithLine and look at the one setting
 * it feeds, so they also pin down which line number belongs to which setting. Others convert a
 * whole Settings there and back, or apply lines to an object that already holds values to see what
 * is overwritten and what survives.
 */
#include "program/setup/setup_file.h"

#include <gtest/gtest.h>

namespace miralux {
namespace {

// Declared ahead because the tests above their definitions already call them.
Settings Load(std::vector<std::string> lines);
Settings LoadWithLine(int number, const std::string& text);

// The lines of an untouched Settings with only the directory filled in; a change to a default
// therefore reaches the tests that build on them.
std::vector<std::string> DefaultLines() {
  Settings s;
  s.PageFileDirectory = "C:\\TT";
  return SetupFileLines(s);
}

// The list is positional: a new setting in the middle would move the ones behind it and make
// existing files load wrongly, so this test guards the order as well as the defaults.
TEST(SetupFileTest, DefaultsWriteTheThirtyOneLines) {
  const std::vector<std::string> expected = {
      "C:\\TT", "45", "70", "70",  "10",  "1", "20", "15", "15", "N", "J", "24", "J", "J", "N", "N",
      "N",      "N",  "N",  "LPT", "768", "0", "0",  "J",  "0",  "0", "N", "0",  "0", "J", "N"};
  EXPECT_EQ(DefaultLines(), expected);
}

TEST(SetupFileTest, CollectionSwitchIsLineThirtyOne) {
  Settings fast;
  fast.FastCollection = true;
  const auto lines = SetupFileLines(fast);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[30], "J");
  EXPECT_TRUE(Load(lines).FastCollection);
  EXPECT_FALSE(LoadWithLine(31, "N").FastCollection);
  // A file from before the switch existed has 30 lines: classic collection.
  auto old = lines;
  old.pop_back();
  Settings before;
  before.FastCollection = true;
  ApplySetupLines(old, before);
  EXPECT_FALSE(before.FastCollection);
  EXPECT_EQ(before.SclOutLine.inverted, fast.SclOutLine.inverted) << "line 30 still read";
}

// Blanks are skipped before a number but refused after it, so "   45" is 45 while "45 " is 0. The
// lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int, which would
// give the plain literal a wider type.
TEST(SetupFileTest, NumberLines) {
  struct Case {
    const char* line;
    int32_t value;
  } cases[] = {
      {"45", 45},
      {"   45", 45},
      {"\t7", 7},
      {"+7", 7},
      {"-1", -1},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      // Anything else reads as 0.
      {"", 0},
      {"+", 0},
      {"$", 0},
      {"-", 0},
      {"12a", 0},
      {"45 ", 0},
      {"4 5", 0},
      {"1$0", 0},
      {"J", 0},
      {"2147483648", 0},
      {"99999999999999999999999", 0},
      {"$100000000", 0},
      {"$1G", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SetupNumber(c.line), c.value) << '"' << c.line << '"';
}

// Most values differ from the defaults, so a setting that was not written or not read would show
// its default in `r`. BrightColours and EightDotCharacters, on neighbouring lines, get opposite
// values so that swapping them would be noticed.
TEST(SetupFileTest, SaveAndLoadKeepEverySetting) {
  Settings s;
  s.PageFileDirectory = "C:\\PAGES";
  s.SinglePageTimeLimit = 15;
  s.OtherPageTimeLimit = 99;
  s.SubpageTimeLimit = 33;
  s.BttRefreshSeconds = 86400;
  s.BttPageMemory = 3;
  s.ScanStep = 11;
  // 99 here and 60 for MaxSubpages are the upper ends of their ranges and must pass the limits
  // unchanged.
  s.BitDelayCount = 99;
  s.SignalAlarmSeconds = 0;
  s.Register1Bit6Off = true;
  s.AcquireInPageMemory0 = false;
  s.MaxSubpages = 60;
  s.SortTitleList = false;
  s.UseVgaFont = true;
  s.BrightColours = true;
  s.EightDotCharacters = false;
  s.CompareWithSaved = true;
  s.ReleaseTimeSlice = true;
  s.QueueMode = true;
  s.InterfaceLpt = false;
  // An interface other than "LPT" is needed here, since with "LPT" the base port line would be
  // skipped and BasePort could not make the round trip.
  s.InterfacePort = true;
  s.BasePort = 0x3BC;
  s.SdaOutLine = {0x378, 0x80, true};
  s.SdaInLine = {0x379, 0x40, false};
  s.SclOutLine = {0x37A, 0x01, true};
  s.FastCollection = true;

  const auto lines = SetupFileLines(s);
  ASSERT_EQ(lines.size(), size_t{kSetupLines});
  EXPECT_EQ(lines[4], "1440");
  EXPECT_EQ(lines[14], "J") << "BrightColours is line 15";
  EXPECT_EQ(lines[15], "N") << "EightDotCharacters is line 16";
  EXPECT_EQ(lines[19], "PORT");

  Settings r;
  ApplySetupLines(lines, r);
  EXPECT_EQ(r.PageFileDirectory, "C:\\PAGES");
  EXPECT_EQ(r.SinglePageTimeLimit, 15);
  EXPECT_EQ(r.OtherPageTimeLimit, 99);
  EXPECT_EQ(r.SubpageTimeLimit, 33);
  EXPECT_EQ(r.BttRefreshSeconds, 86400u);
  EXPECT_EQ(r.BttPageMemory, 3);
  EXPECT_EQ(r.ScanStep, 11);
  EXPECT_EQ(r.BitDelayCount, 99);
  EXPECT_EQ(r.SignalAlarmSeconds, 0);
  EXPECT_TRUE(r.Register1Bit6Off);
  EXPECT_FALSE(r.AcquireInPageMemory0);
  EXPECT_EQ(r.MaxSubpages, 60);
  EXPECT_FALSE(r.SortTitleList);
  EXPECT_TRUE(r.UseVgaFont);
  EXPECT_TRUE(r.BrightColours);
  EXPECT_FALSE(r.EightDotCharacters);
  EXPECT_TRUE(r.CompareWithSaved);
  EXPECT_TRUE(r.ReleaseTimeSlice);
  EXPECT_TRUE(r.QueueMode);
  EXPECT_FALSE(r.InterfaceLpt || r.InterfaceElv || r.InterfaceQz);
  EXPECT_TRUE(r.InterfacePort);
  EXPECT_EQ(r.BasePort, 0x3BC);
  EXPECT_EQ(r.SdaOutLine.port, 0x378);
  EXPECT_EQ(r.SdaOutLine.mask, 0x80);
  EXPECT_TRUE(r.SdaOutLine.inverted);
  EXPECT_EQ(r.SdaInLine.port, 0x379);
  EXPECT_EQ(r.SdaInLine.mask, 0x40);
  EXPECT_FALSE(r.SdaInLine.inverted);
  EXPECT_EQ(r.SclOutLine.port, 0x37A);
  EXPECT_EQ(r.SclOutLine.mask, 0x01);
  EXPECT_TRUE(r.SclOutLine.inverted);
  EXPECT_TRUE(r.FastCollection);
}

Settings Load(std::vector<std::string> lines) {
  Settings s;
  ApplySetupLines(lines, s);
  return s;
}

// `number` counts from 1, as the lines of the file do, and must lie between 1 and 31; it is not
// checked before indexing.
Settings LoadWithLine(int number, const std::string& text) {
  auto lines = DefaultLines();
  lines[number - 1] = text;
  return Load(lines);
}

// The limits apply to the value after its cut to 16 bits: "-1" becomes 65535 and "99999999"
// becomes 57599, so both end at 60. "junk" reads as 0 and ends at 12.
TEST(SetupFileTest, MaxSubpagesIsKeptBetweenTwelveAndSixty) {
  struct Case {
    const char* line;
    uint16_t value;
  } cases[] = {{"5", 12},  {"0", 12},  {"junk", 12},  {"12", 12}, {"24", 24},
               {"60", 60}, {"61", 60}, {"65535", 60}, {"-1", 60}, {"99999999", 60}};
  for (const auto& c : cases) EXPECT_EQ(LoadWithLine(12, c.line).MaxSubpages, c.value) << c.line;
}

// "65536" shows the order of the steps: cut to 16 bits it is 0, which the lower limit raises to 1,
// whereas "65535" survives the cut and is lowered to 99.
TEST(SetupFileTest, BitDelayIsKeptToTheDialogsRange) {
  struct Case {
    const char* line;
    uint16_t value;
  } cases[] = {{"0", 1},    {"1", 1},      {"15", 15}, {"99", 99},
               {"100", 99}, {"65535", 99}, {"-1", 99}, {"65536", 1}};
  for (const auto& c : cases) EXPECT_EQ(LoadWithLine(8, c.line).BitDelayCount, c.value) << c.line;
}

// Case and trailing blanks count, so "lpt" and "LPT " select no interface at all.
TEST(SetupFileTest, InterfaceKeywordMustMatchExactly) {
  struct Case {
    const char* keyword;
    bool lpt, elv, qz, port;
  } cases[] = {
      {"LPT", true, false, false, false},  {"ELV", false, true, false, false},
      {"QZ", false, false, true, false},   {"PORT", false, false, false, true},
      {"lpt", false, false, false, false}, {"LPT ", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    const Settings s = LoadWithLine(20, c.keyword);
    EXPECT_EQ(s.InterfaceLpt, c.lpt) << c.keyword;
    EXPECT_EQ(s.InterfaceElv, c.elv) << c.keyword;
    EXPECT_EQ(s.InterfaceQz, c.qz) << c.keyword;
    EXPECT_EQ(s.InterfacePort, c.port) << c.keyword;
  }
}

// One Settings object goes through all three loads, so each step starts from the BasePort the
// previous one left behind.
TEST(SetupFileTest, BasePortLineIsSkippedForThePrinterPort) {
  auto lines = DefaultLines();
  lines[20] = "512";
  Settings s;
  s.BasePort = 0x278;  // found by probing earlier
  ApplySetupLines(lines, s);
  EXPECT_EQ(s.BasePort, 0x278);

  // The lower-case word is not a keyword, so InterfaceLpt becomes false and the port line "512"
  // now takes effect.
  lines[19] = "lpt";
  ApplySetupLines(lines, s);
  EXPECT_EQ(s.BasePort, 512);

  lines[19] = "ELV";
  lines[20] = "70000";  // cut to 16 bits
  ApplySetupLines(lines, s);
  EXPECT_EQ(s.BasePort, 70000 & 0xFFFF);
}

TEST(SetupFileTest, RefreshMinutes) {
  EXPECT_EQ(LoadWithLine(5, "1440").BttRefreshSeconds, 86400u);
  EXPECT_EQ(LoadWithLine(5, "0").BttRefreshSeconds, 0u);
  EXPECT_EQ(LoadWithLine(5, "$A").BttRefreshSeconds, 600u);
  Settings s;
  s.BttRefreshSeconds = 86400;
  EXPECT_EQ(SetupFileLines(s)[4], "1440");
  // 119 / 60 is 1 in whole numbers, so these settings would come back from the file as 60 seconds.
  s.BttRefreshSeconds = 119;  // whole minutes, rounded down
  EXPECT_EQ(SetupFileLines(s)[4], "1");
}

// The lines that do not exist read as empty and replace the defaults: ScanStep becomes 0, not 20,
// and SortTitleList becomes false. Only MaxSubpages ends above zero, through its lower limit.
TEST(SetupFileTest, ShortFileGivesZeroAndFalse) {
  const Settings s = Load({"C:\\TT", "30", "40"});
  EXPECT_EQ(s.PageFileDirectory, "C:\\TT");
  EXPECT_EQ(s.SinglePageTimeLimit, 30);
  EXPECT_EQ(s.OtherPageTimeLimit, 40);
  EXPECT_EQ(s.SubpageTimeLimit, 0);
  EXPECT_EQ(s.BttRefreshSeconds, 0u);
  EXPECT_EQ(s.ScanStep, 0);
  EXPECT_FALSE(s.AcquireInPageMemory0);
  EXPECT_FALSE(s.SortTitleList);
  EXPECT_EQ(s.MaxSubpages, 12);
  EXPECT_FALSE(s.InterfaceLpt || s.InterfaceElv || s.InterfaceQz || s.InterfacePort);
  EXPECT_FALSE(s.SdaOutLine.inverted);
  EXPECT_FALSE(s.SclOutLine.inverted);

  const Settings empty = Load({});
  EXPECT_EQ(empty.PageFileDirectory, "");
  EXPECT_EQ(empty.SinglePageTimeLimit, 0);
}

// Anything but a single capital "J" counts as false, including text with blanks around it.
TEST(SetupFileTest, FlagsAreTrueOnlyForAnExactJ) {
  EXPECT_TRUE(LoadWithLine(13, "J").SortTitleList);
  for (const char* text : {"j", "J ", " J", "JA", "N", "1", ""}) {
    EXPECT_FALSE(LoadWithLine(13, text).SortTitleList) << '"' << text << '"';
  }
}

TEST(SetupFileTest, ValuesAreCutToTheirWidth) {
  EXPECT_EQ(LoadWithLine(2, "65581").SinglePageTimeLimit, 45);  // 65536 + 45
  EXPECT_EQ(LoadWithLine(2, "-1").SinglePageTimeLimit, 0xFFFF);
  EXPECT_EQ(LoadWithLine(23, "$1FF").SdaOutLine.mask, 0xFF);
  EXPECT_EQ(LoadWithLine(22, "$378").SdaOutLine.port, 0x378);
}

TEST(SetupFileTest, LongLinesAreCutTo255Characters) {
  const std::string long_dir = "C:\\" + std::string(400, 'D');
  const Settings s = LoadWithLine(1, long_dir);
  // The three characters of "C:\" count towards the limit, which leaves room for 252 of the 400
  // letters.
  EXPECT_EQ(s.PageFileDirectory, long_dir.substr(0, 255));
  // The digits beyond character 255 are lost, so the line reads as blanks.
  EXPECT_EQ(LoadWithLine(2, std::string(300, ' ') + "5").SinglePageTimeLimit, 0);
  // A long line takes only its own place: the next line is still line 3.
  EXPECT_EQ(LoadWithLine(2, std::string(300, '9')).OtherPageTimeLimit, 70);
}

}  // namespace
}  // namespace miralux
