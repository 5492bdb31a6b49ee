// Pages leaving the program: printed to LPT1 (a spool file here) three
// subpages side by side, and appended to text files.
#include <gtest/gtest.h>

#include <vector>

#include "program_run.h"

namespace miralux::e2e {
namespace {

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(OutputTest, PrintsSixSubpagesThreeSideBySide) {
  RunOptions o;
  o.printer = "spool.prn";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  run.TypePage("301");
  ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(run.PageFile("MIRA", "301")); }, 60));
  run.s().Wait(0.5);
  run.Type("P");
  ASSERT_TRUE(run.Shows("Print page ?")) << run.Screen();
  run.Type("Y", 1);
  const std::string spool = ReadWholeFile(run.home() / "spool.prn");
  ASSERT_FALSE(spool.empty()) << run.Screen();
  // The PC437 table with its control-area letters printable, line spacing
  // 10/72 inch and condensed print first; the reverse last.
  const std::string start(
      "\x1B(t\x03\x00\x01\x01\x00\x1Bt\x01\x1BI\x01\x1B\x41\x0A\x1B\x32\r\n\x0F\r\n", 24);
  EXPECT_EQ(spool.substr(0, start.size()), start);
  const std::string end("\x12\r\n\x1BI\x00\x1B\x41\x0C\x1B\x32\r\n", 13);
  ASSERT_GE(spool.size(), start.size() + end.size());
  EXPECT_EQ(spool.substr(spool.size() - end.size()), end);
  // Two groups of 24 lines and an empty line; six subpages print no form
  // feed.
  const std::vector<std::string> lines =
      SplitCrLf(spool.substr(start.size(), spool.size() - start.size() - end.size()));
  ASSERT_EQ(lines.size(), 2u * 25 + 1) << spool;
  for (int group = 0; group < 2; ++group) {
    for (int row = 0; row < 24; ++row) {
      const std::string& line = lines[group * 25 + row];
      EXPECT_EQ(line.size(), 124u) << group << "/" << row;
      EXPECT_EQ(line.substr(40, 2), "  ");
      EXPECT_EQ(line.substr(82, 2), "  ");
    }
    EXPECT_EQ(lines[group * 25 + 24], "");
  }
  EXPECT_EQ(spool.find('\x0C', start.size()), spool.size() - 5)
      << "only the line spacing at the end";
  // Subpages 1, 2 and 3 in the first group, 4, 5 and 6 in the second, as
  // code page 437 text.
  const auto group_text = [&](int group, int column) {
    std::string text;
    for (int row = 0; row < 24; ++row) text += lines[group * 25 + row].substr(column * 42, 40);
    return text;
  };
  EXPECT_NE(group_text(0, 0).find("Guten Morgen, Mira"), std::string::npos);
  EXPECT_NE(group_text(0, 1).find("Die Ratesendung"), std::string::npos);
  EXPECT_NE(group_text(0, 2).find("Mittagsmagazin"), std::string::npos);
  EXPECT_NE(group_text(1, 0).find("Kinderstunde"), std::string::npos);
  EXPECT_NE(group_text(1, 2).find("Sp\x84tnachrichten"), std::string::npos);
}

TEST(OutputTest, PrintRefusedWhileNoPageIsShown) {
  RunOptions o;
  o.board = "none";
  o.printer = "spool.prn";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Decoder does not answer", 10));
  run.Key("Enter");
  run.Type("P");
  EXPECT_TRUE(run.Shows("No page on show")) << run.Screen();
  run.Key("Enter");
  run.Type("E");
  EXPECT_TRUE(run.Shows("No page on show")) << run.Screen();
  run.Key("Enter");
  EXPECT_FALSE(fs::exists(run.home() / "spool.prn"));
}

TEST(OutputTest, PrinterSpoolThatCannotBeOpenedIsReported) {
  RunOptions o;
  o.printer = "/nonexistent-folder/spool.prn";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  run.Type("P");
  run.Type("Y", 1);
  EXPECT_TRUE(run.Shows("Printer not ready")) << run.Screen();
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Main menu"));
}

TEST(OutputTest, TextExportAppendsAndReportsUnwritableNames) {
  ProgramRun run;
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  run.Type("E");
  ASSERT_TRUE(run.Shows("Export to file")) << run.Screen();
  run.Type("OUT.TXT");
  run.Key("Enter");
  const fs::path out = run.home() / "OUT.TXT";
  ASSERT_TRUE(fs::exists(out)) << run.Screen();
  const std::string once = ReadWholeFile(out);
  const std::vector<std::string> lines = SplitCrLf(once);
  // 24 rows and an empty line, no trailing blanks, page text readable.
  ASSERT_EQ(lines.size(), 26u) << once;
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[25], "");
  for (const std::string& line : lines) EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
  EXPECT_NE(once.find("Willkommen bei MIRA"), std::string::npos);
  EXPECT_NE(once.find("B\x94rse"), std::string::npos) << "umlauts in code page 437";

  // The dialog offers the last name; Enter on the empty field takes it.
  run.Type("E");
  EXPECT_TRUE(run.Shows("OUT.TXT")) << run.Screen();
  run.Key("Ctrl+Y");
  run.Key("Enter");
  const std::string twice = ReadWholeFile(out);
  EXPECT_EQ(twice.size(), 2 * once.size());
  EXPECT_EQ(twice.substr(0, once.size()), once);

  // A folder's name cannot be written: an error box, the program goes on.
  run.Type("E");
  run.Key("Ctrl+Y");
  run.Type("TELE1");
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Cannot write the file")) << run.Screen();
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Main menu"));
  EXPECT_EQ(ReadWholeFile(out), twice);
}

TEST(OutputTest, EachOutputSaysWhereItWent) {
  RunOptions o;
  o.printer = "spool.prn";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  run.Type("P");
  run.Type("Y", 1);
  ASSERT_FALSE(ReadWholeFile(run.home() / "spool.prn").empty());
  EXPECT_TRUE(run.Shows("Printed into the spool file")) << run.Screen();
  EXPECT_TRUE(run.Shows("spool.prn")) << run.Screen();
  // The notice goes by itself, and takes no key.
  EXPECT_TRUE(run.WaitForGone("Printed into the spool file", 5)) << run.Screen();

  run.Type("E");
  run.Type("OUT.TXT");
  run.Key("Enter");
  ASSERT_TRUE(fs::exists(run.home() / "OUT.TXT")) << run.Screen();
  EXPECT_TRUE(run.Shows("Exported to text file (code page 437)")) << run.Screen();
  EXPECT_TRUE(run.Shows("C:\\OUT.TXT")) << run.Screen();
  // A key closes it at once and does what it always does.
  run.Type("E");
  EXPECT_FALSE(run.Shows("Exported to text file")) << run.Screen();
  EXPECT_TRUE(run.Shows("Export to file")) << run.Screen();
}

TEST(OutputTest, AFailingPrintCommandIsAPrinterNotReadyAndWritesOnlyToItsLog) {
  RunOptions o;
  o.printer = "|cat >/dev/null; echo 'lpr: printer on fire' >&2; exit 1";
  ProgramRun run(o);
  ASSERT_TRUE(run.WaitFor("Willkommen bei MIRA", 20)) << run.Screen();
  run.Type("P");
  run.Type("Y", 1);
  EXPECT_TRUE(run.Shows("Printer not ready")) << run.Screen();
  EXPECT_FALSE(run.Shows("Handed to the print command")) << run.Screen();
  EXPECT_NE(ReadWholeFile(run.home() / "lpt1.log").find("lpr: printer on fire"), std::string::npos);
  run.Key("Enter");
  EXPECT_TRUE(run.Shows("Main menu"));

  RunOptions working;
  working.printer = "|cat >/dev/null";
  ProgramRun ok(working);
  ASSERT_TRUE(ok.WaitFor("Willkommen bei MIRA", 20)) << ok.Screen();
  ok.Type("P");
  ok.Type("Y", 1);
  EXPECT_TRUE(ok.Shows("Handed to the print command")) << ok.Screen();
  EXPECT_TRUE(ok.Shows("cat >/dev/null")) << ok.Screen();
}

}  // namespace
}  // namespace miralux::e2e
