/*
 * Parses a script into checked lines and carries them out against a headless session. Parse looks
 * up each command, counts its arguments and runs its check, so a bad line stops the script before
 * anything is executed. Run then calls the actions in order until one returns a status of zero or
 * more. Actions rely on the checks made by Parse, as Run does not repeat them.
 */
#include "host/script.h"

#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>

namespace host {

namespace {

// Carriage returns are stripped too, so scripts with CRLF line ends parse the same.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool ParseSeconds(const std::string& text, double* seconds) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *seconds);
  // The whole text has to be used up: "5s" stops at the "s" and fails. NaN fails the comparison
  // with 0, while infinity passes here and is caught by the limit in CheckSeconds.
  return ec == std::errc() && ptr == end && *seconds >= 0;
}

std::string CheckSeconds(const std::string& text) {
  double s;
  if (!ParseSeconds(text, &s)) return "not a number of seconds: " + text;
  // Virtual time runs on a microsecond count; a longer wait cannot end.
  if (!(s <= kScriptMaxSeconds))
    return "too long a wait: " + text + " (at most " + std::to_string(kScriptMaxSeconds) +
           " seconds)";
  return "";
}

}  // namespace

bool SplitScriptWords(const std::string& text, std::vector<std::string>* words,
                      std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::string word;
    // A quote groups only at the start of a word; inside a bare word it is an ordinary character.
    // An empty pair of quotes yields an empty word.
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // The index already stands behind the backslash. Before any other character the backslash
        // is kept, so "a\b" stays three characters long.
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) c = text[i++];
        word.push_back(c);
      }
      if (!closed) {
        *error = "unterminated quote";
        return false;
      }
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
        word.push_back(text[i++]);
    }
    words->push_back(word);
  }
  return true;
}

ScriptRunner::ScriptRunner() {
  Register(
      "wait", 1, 1,
      [](Context& c, const ScriptLine& line) {
        double s = 0;
        // The result can be ignored because the check has already parsed the same text.
        ParseSeconds(line.args[0], &s);
        c.session.Wait(s);
        return -1;
      },
      [](const ScriptLine& line) { return CheckSeconds(line.args[0]); });
  Register(
      "wait-for", 1, 2,
      [](Context& c, const ScriptLine& line) {
        // The limit stays at 60 when no second word is given.
        double limit = 60;
        if (line.args.size() > 1) ParseSeconds(line.args[1], &limit);
        if (c.session.WaitFor(line.args[0], limit)) return -1;
        c.err << c.where << ": \"" << line.args[0] << "\" did not show within " << limit << " s\n";
        return kScriptTimeout;
      },
      [](const ScriptLine& line) {
        return line.args.size() > 1 ? CheckSeconds(line.args[1]) : "";
      });
  // At least one argument is required, which also guarantees that rest[0] exists. The line "a b"
  // in quotes is typed without them; "a" c has two words and is typed as it stands, quotes
  // included.
  Register("type", 1, -1, [](Context& c, const ScriptLine& line) {
    // A quoted text is typed as quoted; otherwise the rest of the line.
    const std::string& text =
        line.rest[0] == '"' && line.args.size() == 1 ? line.args[0] : line.rest;
    // No warning is given once the program has ended, since missing keys are then not the point.
    if (!c.session.Type(text) && !c.session.finished())
      c.err << c.where << ": warning: some characters have no key\n";
    return -1;
  });
  Register(
      "key", 1, -1,
      [](Context& c, const ScriptLine& line) {
        for (const std::string& name : line.args) c.session.Key(name);
        return -1;
      },
      [](const ScriptLine& line) {
        for (const std::string& name : line.args)
          if (!KeyWordForName(name)) return "unknown key name: " + name;
        // Spelled as a string because both returns of the lambda must have the same type.
        return std::string();
      });
  Register("screen", 0, 1, [](Context& c, const ScriptLine& line) {
    if (line.args.empty()) {
      c.out << c.session.Screen() << std::flush;
      return -1;
    }
    std::ofstream file(line.args[0], std::ios::binary);
    file << c.session.Screen();
    // A failed open leaves the stream in an error state, so this test after the write covers that
    // case as well.
    if (!file) {
      c.err << c.where << ": cannot write " << line.args[0] << "\n";
      return kScriptSyntaxError;
    }
    return -1;
  });
}

void ScriptRunner::Register(const std::string& name, int min_args, int max_args, Action action,
                            Check check) {
  commands_[name] = Command{min_args, max_args, std::move(action), std::move(check)};
}

bool ScriptRunner::Parse(std::istream& in, const std::string& name, std::vector<ScriptLine>* lines,
                         std::string* error) const {
  lines->clear();
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++number;
    std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    auto fail = [&](const std::string& message) {
      *error = name + ":" + std::to_string(number) + ": " + message;
      return false;
    };
    ScriptLine line;
    line.number = number;
    size_t space = trimmed.find_first_of(" \t");
    line.command = trimmed.substr(0, space);
    // The raw rest is kept beside the split words because the type command needs its inner
    // spacing.
    line.rest = space == std::string::npos ? "" : Trim(trimmed.substr(space));
    std::string split_error;
    if (!SplitScriptWords(line.rest, &line.args, &split_error)) return fail(split_error);
    auto it = commands_.find(line.command);
    if (it == commands_.end()) return fail("unknown command: " + line.command);
    const Command& command = it->second;
    int n = static_cast<int>(line.args.size());
    // A negative maximum means no upper limit.
    if (n < command.min_args || (command.max_args >= 0 && n > command.max_args))
      return fail("wrong number of arguments for " + line.command);
    // The check runs after the count, so it may index the required arguments without testing for
    // them.
    if (command.check) {
      std::string message = command.check(line);
      if (!message.empty()) return fail(message);
    }
    lines->push_back(std::move(line));
  }
  return true;
}

// The lines must come from a successful Parse with the same commands registered, as the lookup by
// at() throws for an unknown name.
int ScriptRunner::Run(HeadlessSession& session, const std::vector<ScriptLine>& lines,
                      const std::string& name, std::ostream& out, std::ostream& err) const {
  for (const ScriptLine& line : lines) {
    Context context{session, out, err, name + ":" + std::to_string(line.number)};
    int status = commands_.at(line.command).action(context, line);
    // Ending here skips the settling below, and the status stands whether or not the program has
    // finished.
    if (status >= 0) return status;
  }
  // Keys typed by the last lines still take effect before the run ends.
  session.Settle();
  // A script that ran through reports the program's own exit code, which may be any value, also
  // one of the script statuses.
  if (session.finished()) return session.exit_code();
  err << name << ": the script ended while the program was still running\n";
  return kScriptEndedWhileRunning;
}

// The path doubles as the script's name in messages. Trouble with opening or parsing is reported
// before the session is used.
int ScriptRunner::RunFile(HeadlessSession& session, const std::string& path, std::ostream& out,
                          std::ostream& err) const {
  std::ifstream in(path);
  if (!in) {
    err << path << ": cannot read the script\n";
    return kScriptSyntaxError;
  }
  std::vector<ScriptLine> lines;
  std::string error;
  if (!Parse(in, path, &lines, &error)) {
    err << error << "\n";
    return kScriptSyntaxError;
  }
  return Run(session, lines, path, out, err);
}

}  // namespace host
