// A real Italian service end to end: its pages announce the Italian national
// sub-set, and its accented letters must come out right on the screen (as
// the terminal and the headless screen read the loaded font), in the text
// export and on the printer.
#include <gtest/gtest.h>

#include "host/screen_frame.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

const std::string kRecording =
    std::string(MIRALUX_SHARED_DATA_DIR) + "/televideo/televideo-pid576.t42";

RunOptions ItalianService() {
  RunOptions o;
  o.source = "t42:" + kRecording;
  o.loop = true;
  o.printer = "spool.prn";
  return o;
}

// Italian letters at their positions: 0x7B à, 0x7C ò, 0x7D è, 0x7E ì and
// 0x40 é. Pages 652 and 656 have only their second subpage in the
// recording (the fetch is cancelled once it shows); 654 and 204 are whole.
TEST(NationalLettersTest, ItalianRecordingShowsExportsAndPrintsItsAccents) {
  if (!fs::exists(kRecording)) GTEST_SKIP() << kRecording << " is not here";
  ProgramRun run(ItalianService());
  run.s().SetCharacterMap(host::LoadedFontCharacterMap());
  ASSERT_TRUE(run.WaitFor("Fetching page", 20)) << run.Screen();
  run.Key("Esc", 1);

  run.TypePage("652");
  ASSERT_TRUE(run.WaitFor("Acqualagna", 60)) << run.Screen();
  EXPECT_TRUE(run.Shows("nel tempo si è")) << run.Screen();
  EXPECT_TRUE(run.Shows("Mobilità 640")) << run.Screen();
  EXPECT_FALSE(run.Shows("Mobilit{")) << run.Screen();
  if (run.Shows("Fetching page")) run.Key("Esc", 1);

  run.TypePage("656");
  ASSERT_TRUE(run.WaitFor("identità digitale", 60)) << run.Screen();
  EXPECT_TRUE(run.Shows("arriverà direttamente")) << run.Screen();
  EXPECT_TRUE(run.Shows("Utilità")) << run.Screen();
  if (run.Shows("Fetching page")) run.Key("Esc", 1);

  run.TypePage("204");
  ASSERT_TRUE(run.WaitFor("21 gennaio", 60)) << run.Screen();
  EXPECT_TRUE(run.Shows("Venerdì 21 gennaio")) << run.Screen();

  run.TypePage("654");
  ASSERT_TRUE(run.WaitFor("comunque possibile", 60)) << run.Screen();
  ASSERT_TRUE(run.WaitForGone("Fetching page", 60)) << run.Screen();
  EXPECT_TRUE(run.Shows("servizio è vie-")) << run.Screen();
  EXPECT_TRUE(run.Shows("benzina é comunque")) << run.Screen();

  run.Type("E");
  ASSERT_TRUE(run.Shows("Export to file")) << run.Screen();
  run.Type("IT.TXT");
  run.Key("Enter");
  const std::string exported = ReadWholeFile(run.home() / "IT.TXT");
  // Code page 437: à 0x85, è 0x8A, é 0x82.
  EXPECT_NE(exported.find("servizio \x8A vie-"), std::string::npos) << exported;
  EXPECT_NE(exported.find("benzina \x82 comunque"), std::string::npos) << exported;
  EXPECT_NE(exported.find("RAI Mobilit\x85"), std::string::npos) << exported;

  run.Type("P");
  ASSERT_TRUE(run.Shows("Print page ?")) << run.Screen();
  run.Type("Y", 1);
  const std::string spool = ReadWholeFile(run.home() / "spool.prn");
  EXPECT_EQ(spool.substr(0, 14), std::string("\x1B(t\x03\x00\x01\x01\x00\x1Bt\x01\x1BI\x01", 14))
      << "PC437 as character table 1, in use";
  EXPECT_NE(spool.find("servizio \x8A vie-"), std::string::npos) << spool;
  EXPECT_NE(spool.find("benzina \x82 comunque"), std::string::npos) << spool;
}

}  // namespace
}  // namespace miralux::e2e
