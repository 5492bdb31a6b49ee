// LoadSetup and SaveSetup on the emulated PC's drive.
#include <gtest/gtest.h>

#include "program/files/files_test_support.h"
#include "program/setup/setup_file.h"

namespace miralux {
namespace {

using SetupIoTest = testing::FilesTest;

// The exact bytes a first start writes. The tests below swap the directory by replacing the first
// three characters, "C:\", so that line must stay first and keep its length. The last line is "J"
// because LoadSetup turns fast collection on before saving.
const char kDefaultFile[] =
    "C:\\\r\n45\r\n70\r\n70\r\n10\r\n1\r\n20\r\n15\r\n15\r\nN\r\nJ\r\n24\r\nJ\r\nJ\r\nN\r\n"
    "N\r\nN\r\nN\r\nN\r\nLPT\r\n768\r\n0\r\n0\r\nJ\r\n0\r\n0\r\nN\r\n0\r\n0\r\nJ\r\nJ\r\n";

TEST_F(SetupIoTest, FirstStartWritesTheDefaults) {
  p().settings.ScanStep = 33;  // whatever was there before
  LoadSetup(p());
  EXPECT_TRUE(p().settings.SetupMissing);
  EXPECT_EQ(p().settings.ScanStep, 20);
  EXPECT_EQ(p().settings.PageFileDirectory, "C:\\");
  EXPECT_TRUE(p().settings.AlarmEnabled);
  EXPECT_TRUE(p().settings.FastCollection) << "a new user starts with fast collection";
  EXPECT_EQ(ReadHostFile("setup.vtx"), kDefaultFile);

  // This second call reads the file that the first one wrote.
  LoadSetup(p());
  EXPECT_FALSE(p().settings.SetupMissing) << "missing for the first run only";
}

TEST_F(SetupIoTest, MissingDirectoryFallsBackToTheCurrentOne) {
  std::string file = kDefaultFile;
  file.replace(0, 3, "C:\\GONE");
  // The file goes into WORK because the setup file is opened by its bare name, relative to the
  // current directory.
  WriteHostFile("WORK/setup.vtx", file);
  ASSERT_EQ(machine().dos().ChangeDirectory("C:\\WORK"), 0);
  LoadSetup(p());
  EXPECT_FALSE(p().settings.SetupMissing);
  EXPECT_EQ(p().settings.PageFileDirectory, "C:\\WORK");
  EXPECT_EQ(machine().dos().CurrentDirectory(), "C:\\WORK");
  EXPECT_EQ(ReadHostFile("WORK/setup.vtx"), file) << "the file keeps the old text";
}

TEST_F(SetupIoTest, ExistingDirectoryIsKeptAndTheCurrentDirectoryRestored) {
  std::filesystem::create_directories(home() / "TT");
  std::string file = kDefaultFile;
  file.replace(0, 3, "C:\\TT");
  WriteHostFile("setup.vtx", file);
  LoadSetup(p());
  EXPECT_EQ(p().settings.PageFileDirectory, "C:\\TT");
  EXPECT_EQ(machine().dos().CurrentDirectory(), "C:\\");
}

TEST_F(SetupIoTest, DamagedFilesLoad) {
  struct Case {
    const char* name;
    std::string bytes;
    uint16_t max_subpages;
    uint16_t alarm;
  } cases[] = {
      {"empty", "", 12, 0},
      {"short", "C:\\\r\n45\r\n", 12, 0},
      {"junk", std::string(5000, '\x01') + "\r\n\xFF\xFE\r\n", 12, 0},
      {"huge numbers", "C:\\\r\n99999999999999\r\n1\r\n1\r\n-5\r\n1\r\n1\r\n1\r\n$FFFF\r\n", 12,
       0xFFFF},
      {"lone line feeds", "C:\\\n1\n1\n1\n1\n1\n1\n1\n7\nN\nJ\n99\n", 60, 7},
      {"long lines", std::string(1000, '7') + "\r\n" + std::string(600, ' ') + "\r\n", 12, 0},
      {"ctrl-z ends the text", "C:\\\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n9\x1A\r\n", 12, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile("setup.vtx", c.bytes);
    LoadSetup(p());
    EXPECT_FALSE(p().settings.SetupMissing);
    EXPECT_EQ(p().settings.MaxSubpages, c.max_subpages);
    EXPECT_EQ(p().settings.SignalAlarmSeconds, c.alarm);
    EXPECT_EQ(p().settings.AlarmEnabled, c.alarm != 0);
    EXPECT_EQ(p().settings.PageFileDirectory, "C:\\") << "not a folder: the current one";
  }
}

TEST_F(SetupIoTest, SaveAndLoadRoundTrip) {
  LoadSetup(p());
  p().settings.BttRefreshSeconds = 86400;
  p().settings.BrightColours = true;
  p().settings.EightDotCharacters = true;
  p().settings.MaxSubpages = 40;
  p().settings.SignalAlarmSeconds = 0;
  SaveSetup(p());
  // Clearing the settings in memory proves that the values checked below come from the file.
  p().settings = Settings{};
  LoadSetup(p());
  EXPECT_EQ(p().settings.BttRefreshSeconds, 86400u);
  EXPECT_TRUE(p().settings.BrightColours);
  EXPECT_TRUE(p().settings.EightDotCharacters);
  EXPECT_EQ(p().settings.MaxSubpages, 40);
  EXPECT_FALSE(p().settings.AlarmEnabled);
  // The listing must hold the setup file and nothing else, so a leftover from writing would show
  // up here.
  EXPECT_EQ(HostFiles(""), std::vector<std::string>{"setup.vtx"}) << "no temporary left";
}

TEST_F(SetupIoTest, UnwritableSetupFileEndsTheProgramAndKeepsTheOldOne) {
  // A folder named setup.vtx cannot be replaced by a file.
  std::filesystem::create_directories(home() / "setup.vtx");
  // Queued before the call, because the error box waits for a key while SaveSetup is still
  // running.
  PushEnter();
  try {
    SaveSetup(p());
    FAIL() << "SaveSetup returned";
  } catch (const pc::Terminated& t) {
    // On the emulated PC, ending the program arrives as an exception, which lets the test go on
    // and look at the exit code and the drive.
    EXPECT_EQ(t.code, 1);
  }
  EXPECT_EQ(KeysLeft(), 0) << "the error box took the key";
  EXPECT_TRUE(std::filesystem::is_directory(home() / "setup.vtx"));
}

}  // namespace
}  // namespace miralux
