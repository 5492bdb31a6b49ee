#include "host/launcher_options.h"

#include <gtest/gtest.h>

namespace host {
namespace {

LaunchOptions Parse(const std::vector<std::string>& args) {
  LaunchOptions o;
  std::string error;
  EXPECT_TRUE(ParseLaunchOptions(args, o, error)) << error;
  return o;
}

TEST(LaunchOptions, DefaultsAreDemoOnSecondPrinterPort) {
  LaunchOptions o = Parse({});
  EXPECT_EQ(o.source, "demo");
  EXPECT_FALSE(o.loop);
  EXPECT_EQ(o.board.kind, board::BoardPlacement::Kind::kPrinterPort);
  EXPECT_EQ(o.board.base, 0x278);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.free_memory.has_value());
  EXPECT_TRUE(o.home.empty());
  EXPECT_TRUE(o.lang.empty());
  EXPECT_EQ(o.delivery, "even");
}

TEST(LaunchOptions, ValuesInBothSpellings) {
  LaunchOptions o =
      Parse({"--source=t42:rec.t42", "--loop", "--board", "elv:300", "--home=/tmp/h", "--lang",
             "de", "--printer", "|lpr", "--free-memory=200000", "--headless", "--script", "s.txt",
             "--png", "out.png", "--delivery=bursty:12"});
  EXPECT_EQ(o.source, "t42:rec.t42");
  EXPECT_TRUE(o.loop);
  EXPECT_EQ(o.board.kind, board::BoardPlacement::Kind::kElv);
  EXPECT_EQ(o.board.base, 0x300);
  EXPECT_EQ(o.home, "/tmp/h");
  EXPECT_EQ(o.lang, "de");
  EXPECT_EQ(o.printer, "|lpr");
  EXPECT_EQ(o.free_memory, 200000u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.png, "out.png");
  EXPECT_EQ(o.delivery, "bursty:12");
}

TEST(LaunchOptions, RecordTakesSeconds) {
  LaunchOptions o = Parse({"--source", "demo2", "--record", "x.t42", "--seconds", "2.5"});
  EXPECT_EQ(o.record, "x.t42");
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.source, "demo2");
}

TEST(LaunchOptions, BadCommandLinesGiveOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--source"}, "needs a value"},
      {{"--source", "cable"}, "cable"},
      {{"--source", "t42:"}, "t42:"},
      {{"--board", "isa:7"}, "--board"},
      {{"--lang", "fr"}, "fr"},
      {{"--free-memory", "lots"}, "lots"},
      {{"--free-memory", "700000"}, "655360"},
      {{"--free-memory", "-5"}, "-5"},
      {{"--record", "x.t42"}, "--seconds"},
      {{"--seconds", "3"}, "--record"},
      {{"--record", "x", "--seconds", "0"}, "positive"},
      {{"--record", "x", "--seconds", "nan"}, "positive"},
      {{"--headless"}, "--script"},
      {{"--script", "s.txt"}, "--headless"},
      {{"--loop=yes"}, "no value"},
      {{"--printer", "|"}, "COMMAND"},
      {{"--home="}, "folder"},
      {{"--delivery", "lumpy"}, "lumpy"},
      {{"--delivery", "bursty:x"}, "seed"},
  };
  for (const Case& c : cases) {
    LaunchOptions o;
    std::string error;
    EXPECT_FALSE(ParseLaunchOptions(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(LaunchOptions, HelpWinsOverIncompleteCombinations) {
  LaunchOptions o = Parse({"--headless", "--help"});
  EXPECT_TRUE(o.help);
}

}  // namespace
}  // namespace host
