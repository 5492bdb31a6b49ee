#include "archive/export_command.h"

#include <gtest/gtest.h>

#include "archive/search_command.h"

namespace archive {
namespace {

TEST(ExportCommandTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error_has;
  };
  const Case cases[] = {
      {{"--format", "html", "out"}, true, ""},
      {{"--format=t42", "--home=/h", "--station", "ARD", "--station=ZDF", "--pages", "1a0-8ff",
        "out"},
       true,
       ""},
      {{"--pages", "300", "--format", "txt", "out"}, true, ""},
      {{"out"}, false, "needs --format"},
      {{"--format", "html"}, false, "needs an output folder"},
      {{"--format", "pdf", "out"}, false, "unknown format \"pdf\""},
      {{"--format", "html", "a", "b"}, false, "one output folder only"},
      {{"--pages", "200-100", "--format", "txt", "out"}, false, "--pages needs FROM-TO"},
      {{"--pages", "099-100", "--format", "txt", "out"}, false, "--pages needs FROM-TO"},
      {{"--pages", "900", "--format", "txt", "out"}, false, "--pages needs FROM-TO"},
      {{"--station"}, false, "option --station needs a value"},
      {{"--home=", "--format", "txt", "out"}, false, "option --home needs a value"},
      {{"--bogus", "--format", "txt", "out"}, false, "unknown option \"--bogus\""},
      {{"--help"}, true, ""},
  };
  for (const Case& c : cases) {
    ExportOptions options;
    std::string error;
    EXPECT_EQ(ParseExportOptions(c.args, options, error), c.ok) << c.args[0] << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_has), std::string::npos) << error;
    }
  }
  ExportOptions options;
  std::string error;
  ASSERT_TRUE(ParseExportOptions(
      {"--format=t42", "--home=/h", "--station", "ARD", "--station=ZDF", "--pages", "1a0-8ff", "o"},
      options, error));
  EXPECT_EQ(options.format, ExportFormat::kT42);
  EXPECT_EQ(options.home, "/h");
  EXPECT_EQ(options.stations, (std::vector<std::string>{"ARD", "ZDF"}));
  EXPECT_EQ(options.first, 0x1A0);
  EXPECT_EQ(options.last, 0x8FF);
  EXPECT_EQ(options.out, "o");
}

TEST(SearchCommandTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error_has;
  };
  const Case cases[] = {
      {{"Wetter"}, true, ""},
      {{"-i", "--station", "ARD", "--home=/h", "stra(ss|ß)e"}, true, ""},
      {{"-e", "-5 Grad"}, true, ""},
      {{}, false, "needs a regular expression"},
      {{"a", "b"}, false, "one expression only"},
      {{"-x", "a"}, false, "unknown option \"-x\""},
      {{"--home"}, false, "needs a value"},
  };
  for (const Case& c : cases) {
    SearchOptions options;
    std::string error;
    EXPECT_EQ(ParseSearchOptions(c.args, options, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_has), std::string::npos) << error;
    }
  }
  SearchOptions options;
  std::string error;
  ASSERT_TRUE(ParseSearchOptions({"-i", "--station", "ARD", "--home=/h", "x"}, options, error));
  EXPECT_TRUE(options.fold);
  EXPECT_EQ(options.stations, (std::vector<std::string>{"ARD"}));
  EXPECT_EQ(options.home, "/h");
  EXPECT_EQ(options.pattern, "x");
}

}  // namespace
}  // namespace archive
