/*
 * Runs short scripts against a headless session and checks the exit status, the printed text and
 * the error text. RunScript is the usual path: it parses the script, stops there with the syntax
 * status if that fails, and otherwise runs it in a new session while collecting both streams. The
 * word-splitting test calls SplitScriptWords directly, and the long-typing test builds its own
 * session because it reads the machine clock afterwards.
 */
#include "host/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/headless_stand_in.h"

namespace host {
namespace {

pc::MachineConfig Config() {
  pc::MachineConfig c;
  c.home = ::testing::TempDir();
  return c;
}

struct Outcome {
  int status;
  std::string out, err;
};

// A parse failure returns before Run is called, so out is empty and err holds the bare parser
// message. The runner comes in by value, so a test can register commands on one and pass it to
// several calls.
Outcome RunScript(const std::string& script,
                  HeadlessSession::ProgramFunction program = StandInProgram,
                  ScriptRunner runner = ScriptRunner()) {
  HeadlessSession session(Config(), std::move(program));
  std::istringstream in(script);
  std::vector<ScriptLine> lines;
  std::string error;
  std::ostringstream out, err;
  if (!runner.Parse(in, "test.script", &lines, &error)) return {kScriptSyntaxError, "", error};
  int status = runner.Run(session, lines, "test.script", out, err);
  return {status, out.str(), err.str()};
}

TEST(ScriptWordsTest, QuotesGroupWords) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // A run of spaces separates words just once, and an empty pair of quotes yields one empty word
  // rather than no word at all.
  const Case cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"two words\" 5", {"two words", "5"}},
      {R"("say \"hi\"" "back\\slash")", {"say \"hi\"", "back\\slash"}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitScriptWords(c.text, &words, &error)) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  std::string error;
  EXPECT_FALSE(SplitScriptWords("\"open", &words, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ScriptRunnerTest, BadScriptsStopBeforeRunningWithTheLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"wait 1\n# fine\n\nfrobnicate 3\n", "test.script:4: unknown command: frobnicate"},
      {"wait soon\n", "test.script:1: not a number of seconds: soon"},
      {"wait -1\n", "test.script:1: not a number of seconds: -1"},
      {"wait inf\n", "test.script:1: too long a wait: inf (at most 864000 seconds)"},
      {"wait 1e30\n", "test.script:1: too long a wait: 1e30 (at most 864000 seconds)"},
      {"wait nan\n", "test.script:1: not a number of seconds: nan"},
      {"wait-for \"x\" 864001\n",
       "test.script:1: too long a wait: 864001 (at most 864000 seconds)"},
      {"wait\n", "test.script:1: wrong number of arguments for wait"},
      {"wait-for \"a\" 1 2\n", "test.script:1: wrong number of arguments for wait-for"},
      {"key Enter Retrun\n", "test.script:1: unknown key name: Retrun"},
      {"type \"open\n", "test.script:1: unterminated quote"},
      {"png out.png\n", "test.script:1: unknown command: png"},
  };
  for (const Case& c : cases) {
    Outcome o = RunScript(c.script);
    EXPECT_EQ(o.status, kScriptSyntaxError) << c.script;
    EXPECT_EQ(o.err, c.message) << c.script;
  }
}

TEST(ScriptRunnerTest, DrivesTheProgramAndPrintsTheScreen) {
  Outcome o = RunScript(
      "wait-for \"stand-in\" 2\n"
      "type Hallo Welt\n"
      "key Enter\n"
      "type \"  quoted  \"\n"
      "wait 0.1\n"
      "screen\n");
  EXPECT_EQ(o.status, kScriptEndedWhileRunning);
  EXPECT_EQ(o.err, "test.script: the script ended while the program was still running\n");
  std::istringstream screen(o.out);
  // Row 0 is the title and typing starts on row 2; Enter moves on to row 3. Unquoted words are
  // typed with the space between them, and quotes keep the leading blanks, while the printed row
  // ends at its last visible character.
  std::vector<std::string> rows;
  for (std::string row; std::getline(screen, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], kStandInTitle);
  EXPECT_EQ(rows[2], "Hallo Welt");
  EXPECT_EQ(rows[3], "  quoted");
}

TEST(ScriptRunnerTest, ExitStatuses) {
  struct Case {
    const char* script;
    int status;
  };
  // The escape \x03 stops at the backslash of the closing quote, so it is the single byte for
  // Ctrl+C.
  const Case cases[] = {
      // The script ends with the program still running: it is stopped.
      {"wait 1\n", kScriptEndedWhileRunning},
      // Keys of the last lines still reach the program.
      {"wait 0.1\nkey Esc\n", 0},
      {"wait 0.1\ntype \"abc\x03\"\n", 1},
      {"wait-for \"never shown\" 0.5\nwait 1\n", kScriptTimeout},
      {"key Esc\nwait 0.1\n", 0},                // the program's own code 0
      {"type \"\x03\"\nwait 0.1\nscreen\n", 1},  // Ctrl+C: the program ends with 1
  };
  for (const Case& c : cases) EXPECT_EQ(RunScript(c.script).status, c.status) << c.script;
  // Unlike parse messages, those written while running end with a newline.
  Outcome timeout = RunScript("wait-for \"never shown\" 0.5\n");
  EXPECT_EQ(timeout.err, "test.script:1: \"never shown\" did not show within 0.5 s\n");
}

TEST(ScriptRunnerTest, ScreenToAFile) {
  std::string path = ::testing::TempDir() + "script_screen.txt";
  // A file left by an earlier run would let the title check pass without the command writing
  // anything.
  std::remove(path.c_str());
  Outcome o = RunScript("wait 0.1\nscreen \"" + path + "\"\n");
  EXPECT_EQ(o.status, kScriptEndedWhileRunning);
  EXPECT_EQ(o.out, "");
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, kStandInTitle);
  std::remove(path.c_str());
}

TEST(ScriptRunnerTest, RegisteredCommandsJoinTheLanguage) {
  ScriptRunner runner;
  std::vector<std::string> seen;
  runner.Register(
      "mark", 1, 1,
      [&seen](ScriptRunner::Context& c, const ScriptLine& line) {
        // Machine time in whole tenths of a second: after "wait 0.5" the clock gives 500000 /
        // 100000 = 5, hence "stop@5".
        seen.push_back(line.args[0] + "@" +
                       std::to_string(c.session.machine().NowMicros() / 100'000));
        // A handler returns -1 to let the script go on; another value ends it with that status, so
        // "mark never" is not recorded.
        return line.args[0] == "stop" ? 7 : -1;
      },
      [](const ScriptLine& line) {
        // This check belongs to parsing: an empty string accepts the line, and other text is
        // reported behind the script name and line number.
        return line.args[0].empty() ? std::string("empty mark") : std::string();
      });
  EXPECT_EQ(RunScript("mark a\nwait 0.5\nmark stop\nmark never\n", StandInProgram, runner).status,
            7);
  EXPECT_EQ(seen, (std::vector<std::string>{"a@0", "stop@5"}));
  Outcome bad = RunScript("mark \"\"\n", StandInProgram, runner);
  EXPECT_EQ(bad.err, "test.script:1: empty mark");
}

TEST(ScriptRunnerTest, ALongTypeLineGoesInWholeAtThePaceTheProgramReads) {
  // A program that counts the keys it reads until Esc.
  long counted = 0;
  // The low byte of a key word is the character, and 0x1B is Esc. The Esc is not counted, so the
  // total must equal the typed length exactly: one lost or doubled key fails the test.
  auto counter = [&counted](pc::Machine& machine) {
    while ((machine.ReadKeyWord() & 0xFF) != 0x1B) ++counted;
    return 0;
  };
  constexpr long kLength = 200000;
  HeadlessSession session(Config(), counter);
  std::istringstream in("type " + std::string(kLength, 'a') + "\nkey Esc\n");
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(ScriptRunner().Parse(in, "long.script", &lines, &error)) << error;
  std::ostringstream out, err;
  EXPECT_EQ(ScriptRunner().Run(session, lines, "long.script", out, err), 0) << err.str();
  EXPECT_EQ(counted, kLength);
  // Machine time grows with the keys and no faster: a buffer of 15 keys
  // goes in every couple of milliseconds, not every frame of 20.
  EXPECT_LT(session.Seconds(), kLength / 15 * 0.002 + 2);
}

}  // namespace
}  // namespace host
