// Script runner for headless sessions: one command a line, `#` comments.
//
//   wait SECONDS              let machine time pass
//   wait-for "TEXT" [SECONDS] run until TEXT shows (default limit 60 s);
//                             past the limit the run ends with status 3
//   type CHARS                type text ("quoted", or the rest of the line)
//   key NAME...               press named keys (Enter, Esc, F1, Ctrl+Y, ...)
//   screen [FILE]             the screen as text, to standard output or FILE
//
// Further commands (a PNG picture, a signal source) register by name. A
// script is checked as a whole before it runs: an unknown command or bad
// arguments give status 2 with the line number. Every line runs, also after
// the program has ended. At the end of the script the program gets a moment
// to act on the keys typed last; the run then ends with the program's own
// exit code when it has ended (0 after quitting), or with status 4 when the
// program was still running and is stopped.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "host/headless.h"

namespace host {

inline constexpr int kScriptSyntaxError = 2;
inline constexpr int kScriptTimeout = 3;
inline constexpr int kScriptEndedWhileRunning = 4;
// The longest wait, in seconds (ten days of machine time).
inline constexpr int kScriptMaxSeconds = 864000;

struct ScriptLine {
  int number = 0;
  std::string command;
  std::vector<std::string> args;  // words and "quoted strings", unquoted
  std::string rest;               // the text after the command, trimmed
};

// Splits a line into words; "double quotes" group words, with backslash
// escapes for a quote or a backslash inside. False (with a message) for an
// unterminated quote.
bool SplitScriptWords(const std::string& text, std::vector<std::string>* words, std::string* error);

class ScriptRunner {
 public:
  struct Context {
    HeadlessSession& session;
    std::ostream& out;  // standard output of the run
    std::ostream& err;  // messages
    std::string where;  // "FILE:LINE" for messages
  };
  // Runs one line; returns -1 to go on, or the status that ends the run.
  using Action = std::function<int(Context&, const ScriptLine&)>;
  // Checks a line before the run; returns an error message or "".
  using Check = std::function<std::string(const ScriptLine&)>;

  ScriptRunner();  // with the built-in commands

  // Adds or replaces a command taking min_args..max_args words.
  void Register(const std::string& name, int min_args, int max_args, Action action,
                Check check = nullptr);
  bool Has(const std::string& name) const { return commands_.count(name) != 0; }

  // Reads and checks a script; on failure writes "NAME:LINE: message" to
  // *error and returns false.
  bool Parse(std::istream& in, const std::string& name, std::vector<ScriptLine>* lines,
             std::string* error) const;
  // Runs checked lines against the session; returns the exit status.
  int Run(HeadlessSession& session, const std::vector<ScriptLine>& lines, const std::string& name,
          std::ostream& out, std::ostream& err) const;
  // Parse and Run of a file; status 2 when it cannot be read or checked.
  int RunFile(HeadlessSession& session, const std::string& path, std::ostream& out,
              std::ostream& err) const;

 private:
  struct Command {
    int min_args, max_args;
    Action action;
    Check check;
  };
  std::map<std::string, Command> commands_;
};

}  // namespace host
