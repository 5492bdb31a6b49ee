// Golden runs: whole headless runs whose screens and written files are held
// byte for byte in tests/data/golden/. They guard the machine, the board and
// the signal path: making them faster must not change what the program sees.
//
// A change that is meant to change the output regenerates the fixtures with
//
//   MIRALUX_UPDATE_GOLDEN=1 build/e2e_tests --gtest_filter='GoldenRun*'
//
// and the diff of tests/data/golden/ shows what changed (see its README).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

// One step of a run: let time pass, press a key, type text, or capture the
// screen under a name.
struct Step {
  enum Kind { kWait, kKey, kType, kScreen } kind;
  const char* text = "";
  double seconds = 0;
};
Step Wait(double seconds) { return {Step::kWait, "", seconds}; }
Step Key(const char* name) { return {Step::kKey, name, 0}; }
Step Type(const char* text) { return {Step::kType, text, 0}; }
Step Screen(const char* name) { return {Step::kScreen, name, 0}; }

struct GoldenRun {
  const char* name;  // the fixture is tests/data/golden/NAME.txt
  std::string source;
  const char* board;
  bool loop;
  std::vector<Step> steps;
  // The interface the program is set up for (it must match `board`).
  std::function<void(Settings&)> setup;
};

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The visible screen: its characters as text (bytes outside printable ASCII
// as '.', so the fixture does not depend on a glyph table), then a hash of
// every character and attribute byte and the cursor.
std::string ScreenSection(pc::Machine& m) {
  std::string text, raw;
  for (int row = 0; row < 25; ++row) {
    std::string line;
    for (int col = 0; col < m.ScreenColumns(); ++col) {
      const uint8_t c = m.ScreenChar(col, row);
      line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
      raw += static_cast<char>(c);
      raw += static_cast<char>(m.ScreenAttr(col, row));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  raw += static_cast<char>(m.VideoMode());
  raw += static_cast<char>(m.cursor_column());
  raw += static_cast<char>(m.cursor_row());
  raw += static_cast<char>(m.CursorVisible());
  return text + "cells " + Hex(Fnv1a(raw)) + "\n";
}

// Every file of the home folder, by relative path: its bytes.
std::map<std::string, std::string> HomeFiles(const fs::path& home) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), home).generic_string()] = ReadWholeFile(entry.path());
  }
  return files;
}

// The files the run wrote or changed: size and hash, one a line.
std::string FilesSection(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [path, bytes] : after) {
    auto old = before.find(path);
    if (old != before.end() && old->second == bytes) continue;
    out += path + " " + std::to_string(bytes.size()) + " " + Hex(Fnv1a(bytes)) + "\n";
  }
  return out;
}

using Sections = std::vector<std::pair<std::string, std::string>>;

Sections Record(const GoldenRun& golden) {
  RunOptions options;
  options.source = golden.source;
  options.board = golden.board;
  options.loop = golden.loop;
  options.setup = golden.setup;
  ProgramRun run(options);
  // The home folder as prepared, so only what the run writes counts.
  const auto before = HomeFiles(run.home());
  Sections sections;
  for (const Step& step : golden.steps) {
    switch (step.kind) {
      case Step::kWait:
        run.s().Wait(step.seconds);
        break;
      case Step::kKey:
        run.s().Key(step.text);
        break;
      case Step::kType:
        run.s().Type(step.text);
        break;
      case Step::kScreen:
        sections.emplace_back(
            "screen " + std::string(step.text) + " at " + std::to_string(run.s().Seconds()) + " s",
            ScreenSection(run.machine()));
        break;
    }
  }
  sections.emplace_back("files", FilesSection(before, HomeFiles(run.home())));
  sections.emplace_back("end", run.s().finished()
                                   ? "ended with " + std::to_string(run.s().exit_code()) + "\n"
                                   : "running\n");
  return sections;
}

std::string Join(const Sections& sections) {
  std::string out;
  for (const auto& [title, body] : sections) out += "== " + title + "\n" + body;
  return out;
}

Sections Split(const std::string& text) {
  Sections sections;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind("== ", 0) == 0)
      sections.emplace_back(line.substr(3), "");
    else if (!sections.empty())
      sections.back().second += line + "\n";
    at = end + 1;
  }
  return sections;
}

fs::path FixturePath(const GoldenRun& golden) {
  return fs::path(MIRALUX_TEST_DATA_DIR) / "golden" / (std::string(golden.name) + ".txt");
}

void CheckGolden(const GoldenRun& golden) {
  const Sections actual = Record(golden);
  const fs::path fixture = FixturePath(golden);
  if (std::getenv("MIRALUX_UPDATE_GOLDEN") != nullptr) {
    fs::create_directories(fixture.parent_path());
    std::ofstream(fixture, std::ios::binary) << Join(actual);
    GTEST_SKIP() << "wrote " << fixture;
  }
  ASSERT_TRUE(fs::exists(fixture)) << fixture << " is missing; see the top of this file";
  const Sections expected = Split(ReadWholeFile(fixture));
  ASSERT_EQ(expected.size(), actual.size()) << "the run captured a different number of sections";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, actual[i].first) << "section " << i << " of " << golden.name;
    EXPECT_EQ(expected[i].second, actual[i].second)
        << golden.name << ": " << expected[i].first << " differs";
  }
}

// The demo station: page 100 from the start, typed pages, next page, the
// subpages of the TV guide, reveal and forty columns; the board on LPT2.
TEST(GoldenRun, DemoStationOnPrinterPort) {
  CheckGolden({"demo_lpt2",
               "demo",
               "lpt2",
               false,
               {Wait(6),
                Screen("start"),
                Wait(14),
                Screen("page 100"),
                Type("1"),
                Type("01"),
                Key("Enter"),
                Wait(8),
                Screen("page 101"),
                Type("+"),
                Wait(8),
                Screen("next page"),
                Type("3"),
                Type("01"),
                Key("Enter"),
                Wait(30),
                Key("Right"),
                Wait(1),
                Screen("guide subpage"),
                Type("1"),
                Type("50"),
                Key("Enter"),
                Wait(10),
                Type("?"),
                Wait(1),
                Screen("revealed"),
                Type("C"),
                Wait(2),
                Screen("forty columns"),
                Type("C"),
                Wait(40),
                Screen("end")},
               nullptr});
}

// A real broadcast, looped, with the board on the ELV card: it has no page
// 100, but 640..670 and 204.
TEST(GoldenRun, RecordingOnElvCard) {
  const std::string recording =
      std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo-pid576.t42";
  if (!fs::exists(recording)) GTEST_SKIP() << recording << " is not here";
  CheckGolden(
      {"televideo_elv",
       "t42:" + recording,
       "elv:300",
       true,
       {Wait(10), Screen("fetching 100"), Key("Esc"), Wait(2), Type("6"), Type("40"), Key("Enter"),
        Wait(10), Screen("page 640"), Type("+"), Wait(10), Screen("next page"), Type("2"),
        Type("04"), Key("Enter"), Wait(10), Screen("page 204"), Wait(40), Screen("end")},
       [](Settings& s) {
         s.InterfaceLpt = false;
         s.InterfaceElv = true;
         s.BasePort = 0x300;
       }});
}

// The two other ways to the board, briefly: the QZ card and port lines.
TEST(GoldenRun, DemoStationOnQzCard) {
  CheckGolden({"demo_qz",
               "demo",
               "qz:300",
               false,
               {Wait(15), Screen("page 100"), Type("4"), Type("00"), Key("Enter"), Wait(10),
                Screen("page 400"), Wait(10), Screen("end")},
               [](Settings& s) {
                 s.InterfaceLpt = false;
                 s.InterfaceQz = true;
                 s.BasePort = 0x300;
               }});
}

TEST(GoldenRun, DemoStationOnPortLines) {
  CheckGolden({"demo_port_lines",
               "demo",
               "port:~300/01,~300/02,301/01",
               false,
               {Wait(15), Screen("page 100"), Type("2"), Type("00"), Key("Enter"), Wait(10),
                Screen("page 200"), Wait(10), Screen("end")},
               [](Settings& s) {
                 s.InterfaceLpt = false;
                 s.InterfacePort = true;
                 s.SdaOutLine = {0x300, 0x01, true};
                 s.SclOutLine = {0x300, 0x02, true};
                 s.SdaInLine = {0x301, 0x01, false};
               }});
}

}  // namespace
}  // namespace miralux::e2e
