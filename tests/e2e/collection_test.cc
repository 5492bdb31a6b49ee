// Background collection on services with the habits of real ones: demo3 and
// the recordings in tests/data/collection, the whole program headless in
// virtual time. What the program saves is held against a reference receiver
// that saw every packet the decoder saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "broadcast/demo_plan.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"
#include "program_run.h"
#include "uk_style_service.h"

namespace miralux::e2e {
namespace {

constexpr size_t kImage = 1010;

std::string Fixture(const std::string& name) {
  return "t42:" + (fs::path(MIRALUX_TEST_DATA_DIR) / "collection" / name).string();
}

uint16_t RecordSubcode(const std::string& file, size_t i) {
  const auto* c = reinterpret_cast<const uint8_t*>(file.data() + i * kImage + 1000);
  return static_cast<uint16_t>((c[2] & 0xF) | ((c[3] & 7) << 4) | ((c[4] & 0xF) << 7) |
                               ((c[5] & 3) << 11));
}

// A program run whose signal passes a reference receiver on its way.
class CollectionRun {
 public:
  explicit CollectionRun(RunOptions options = {}) : run_(Prepare(std::move(options))) {}

  void Tune(const std::string& signal) {
    // The board is set up when the program first runs.
    if (run_.rig() == nullptr) run_.s().Wait(0.01);
    ASSERT_NE(run_.rig(), nullptr);
    pc::Machine* m = &run_.machine();
    std::string error;
    auto source = broadcast::OpenSource(
        signal, [m] { return m->TimeOfDaySeconds(); }, &error);
    ASSERT_NE(source, nullptr) << error;
    TuneSource(std::move(source));
  }

  void TuneSource(std::unique_ptr<broadcast::PacketSource> source) {
    if (run_.rig() == nullptr) run_.s().Wait(0.01);
    ASSERT_NE(run_.rig(), nullptr);
    run_.rig()->board().transmitter().Tune(
        std::make_unique<broadcast::ReferenceTap>(std::move(source), rx_), true,
        run_.machine().NowMicros());
  }

  // The UK-style service, following the machine's time of day.
  void TuneUkStyle() {
    if (run_.rig() == nullptr) run_.s().Wait(0.01);
    pc::Machine* m = &run_.machine();
    TuneSource(std::make_unique<UkStyleService>([m] { return m->TimeOfDaySeconds(); }));
  }

  // Runs `seconds`, failing the test if the no-signal alarm shows.
  void RunWithoutAlarm(double seconds) {
    for (double t = 0; t < seconds; t += 5) {
      run_.s().Wait(5);
      ASSERT_FALSE(run_.Shows("No signal received")) << "at " << t << " s\n" << run_.Screen();
    }
  }

  // The records of the page file of `page`, empty when there is none.
  std::vector<std::string> Records(const std::string& station, int page) {
    char text[4];
    std::snprintf(text, sizeof text, "%X", page);
    const std::string bytes = ReadWholeFile(run_.PageFile(station, text));
    std::vector<std::string> records;
    for (size_t at = 0; at + kImage <= bytes.size(); at += kImage)
      records.push_back(bytes.substr(at, kImage));
    return records;
  }

  // Whether a saved record holds one transmission of `page` and no more.
  bool Whole(int page, const std::string& record) {
    return rx_.IsWholeTransmission(page, RecordSubcode(record, 0),
                                   reinterpret_cast<const uint8_t*>(record.data() + 40));
  }

  ProgramRun& run() { return run_; }
  broadcast::ReferenceReceiver& rx() { return rx_; }

 private:
  static RunOptions Prepare(RunOptions options) {
    options.source = "none";
    return options;
  }

  broadcast::ReferenceReceiver rx_;
  ProgramRun run_;
};

// Every page of demo3 in a file of its own, with exactly the subpages sent,
// each one whole transmission, and no file for anything else.
void CheckDemo3Files(CollectionRun& c) {
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo3);
  const std::string station = plan.station_name;
  for (const broadcast::DemoPage& page : plan.pages) {
    if (page.top_table) continue;
    const auto records = c.Records(station, page.number);
    if (!page.on_air) {
      EXPECT_TRUE(records.empty()) << std::hex << page.number << " is announced, never sent";
      continue;
    }
    std::vector<uint16_t> want;
    for (int i = 0; i < page.subpage_count(); ++i) want.push_back(page.SubcodeOf(i));
    std::sort(want.begin(), want.end());
    std::vector<uint16_t> got;
    for (const std::string& r : records) {
      got.push_back(RecordSubcode(r, 0));
      EXPECT_TRUE(c.Whole(page.number, r))
          << std::hex << page.number << "/" << RecordSubcode(r, 0) << " is torn or mixed";
    }
    EXPECT_EQ(got, want) << std::hex << page.number << ": subpages saved, in subcode order";
  }
  // Nothing but the station's pages: no page of a noise header.
  for (int m = 1; m <= 8; ++m) {
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(c.run().home() / ("TELE" + std::to_string(m)), ec)) {
      const std::string name = e.path().filename().string();
      if (name == station + "AP.vtx") continue;
      int page = 0;
      ASSERT_EQ(std::sscanf(name.c_str() + station.size(), "%2x", &page), 1) << name;
      EXPECT_NE(plan.Find(m * 256 + page), nullptr) << name << " is no page of the service";
    }
  }
}

// In both ways of collecting: the classic one and fast collection.
TEST(CollectionTest, Demo3IsCollectedWholeAndCompleteWithoutAlarm) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast collection" : "classic collection");
    RunOptions options;
    options.setup = [fast](Settings& s) { s.FastCollection = fast; };
    CollectionRun c(options);
    c.Tune("demo3");
    c.RunWithoutAlarm(5);
    // Fast collection's page memories take any page of a magazine: "M**".
    EXPECT_EQ(c.run().Row(24).find("**") != std::string::npos, fast) << c.run().Row(24);
    c.RunWithoutAlarm(295);
    CheckDemo3Files(c);
  }
}

// A page that only ever carries subpage 0005 is no endless wait: the user
// gets what has come when the time limit runs out.
TEST(CollectionTest, AUserWaitingForAPageWithOneOddSubpageGetsIt) {
  CollectionRun c;
  c.Tune("demo3");
  c.run().s().Wait(5);
  c.run().TypePage("330");
  EXPECT_TRUE(c.run().WaitFor("Film of the week", 90)) << c.run().Screen();
  EXPECT_FALSE(c.run().Shows("Time-out")) << c.run().Screen();
}

// No TOP, an unknown name, a clock as 21:27/11, a carousel without the erase
// bit; then another unknown service.
TEST(CollectionTest, UnknownServicesAreNamedAfterTheirHeadersAndKeptApart) {
  CollectionRun c;
  c.Tune(Fixture("northtxt.t42"));
  // The BTT does not come: the header scan is offered; yes.
  ASSERT_TRUE(c.run().WaitFor("scan page headers ?", 120)) << c.run().Screen();
  c.run().Type("Y");
  c.RunWithoutAlarm(150);
  for (int page : {0x100, 0x101, 0x102, 0x103, 0x200, 0x201, 0x202, 0x301, 0x302}) {
    const auto records = c.Records("NORTHT", page);
    ASSERT_EQ(records.size(), 1u) << std::hex << page;
    EXPECT_TRUE(c.Whole(page, records[0])) << std::hex << page;
  }
  // The carousel: three subpages, each with its own rows only.
  const auto carousel = c.Records("NORTHT", 0x300);
  ASSERT_EQ(carousel.size(), 3u);
  for (const std::string& r : carousel) EXPECT_TRUE(c.Whole(0x300, r));
  EXPECT_FALSE(fs::exists(c.run().PageFile("", "100"))) << "nothing filed without a name";

  // Another service the table does not know: noticed, and page 100 is not
  // the first one's.
  c.Tune(Fixture("sudtext.t42"));
  c.run().s().Wait(30);
  c.run().TypePage("100");
  EXPECT_TRUE(c.run().WaitFor("SUDTEXT 100", 90)) << c.run().Screen();
  EXPECT_FALSE(c.run().Shows("NORTHTXT page")) << c.run().Screen();
  EXPECT_TRUE(c.run().WaitUntil([&] { return !c.Records("SUDTEX", 0x100).empty(); }, 60));
}

// Classic collection on a service without TOP, the header scan answered
// yes: pages that always follow another of their magazine directly are
// found and collected like the others, each one whole transmission.
TEST(CollectionTest, TheHeaderScanFindsPagesThatFollowAnotherDirectly) {
  RunOptions options;
  options.setup = [](Settings& s) { s.FastCollection = false; };
  CollectionRun c(options);
  c.TuneUkStyle();
  ASSERT_TRUE(c.run().WaitFor("scan page headers ?", 120)) << c.run().Screen();
  c.run().Type("Y");
  c.RunWithoutAlarm(240);
  for (int page : UkStyleService::Pages()) {
    const auto records = c.Records("UKTEXT", page);
    EXPECT_FALSE(records.empty()) << std::hex << page << " not collected";
    for (const std::string& r : records) EXPECT_TRUE(c.Whole(page, r)) << std::hex << page;
  }
  EXPECT_EQ(c.Records("UKTEXT", UkStyleService::kCarouselPage).size(),
            static_cast<size_t>(UkStyleService::kCarouselSubpages));
}

// A page whose subcode is the time of its last change, a new one every
// minute: one record, the newest version, in both ways of collecting.
TEST(CollectionTest, APageCarryingTheTimeOfItsLastChangeIsItsNewestVersion) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast collection" : "classic collection");
    RunOptions options;
    options.setup = [fast](Settings& s) { s.FastCollection = fast; };
    CollectionRun c(options);
    c.run().machine().SetTimeOfDay(14, 0, 30, 0);
    c.TuneUkStyle();
    if (!fast) {
      ASSERT_TRUE(c.run().WaitFor("scan page headers ?", 120)) << c.run().Screen();
      c.run().Type("Y");
    }
    c.RunWithoutAlarm(300);
    const double now = c.run().machine().TimeOfDaySeconds();
    const auto records = c.Records("UKTEXT", UkStyleService::kTimeCodedPage);
    ASSERT_EQ(records.size(), 1u);
    const uint16_t version = RecordSubcode(records[0], 0);
    EXPECT_TRUE(version == UkStyleService::VersionAt(now) ||
                version == UkStyleService::VersionAt(now - 60))
        << std::hex << version << " at " << UkStyleService::VersionAt(now);
    EXPECT_TRUE(c.Whole(UkStyleService::kTimeCodedPage, records[0]));
    // Carousels stay carousels.
    EXPECT_EQ(c.Records("UKTEXT", UkStyleService::kCarouselPage).size(),
              static_cast<size_t>(UkStyleService::kCarouselSubpages));
  }
}

// Pages that leave rows out, sent right after pages of their magazine that
// send them all and without the erase bit: every saved record is one
// transmission, the rows not sent blank, in both ways of collecting.
TEST(CollectionTest, RowsAPageDoesNotSendAreBlank) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast collection" : "classic collection");
    RunOptions options;
    options.setup = [fast](Settings& s) { s.FastCollection = fast; };
    CollectionRun c(options);
    c.Tune(Fixture("rowgaps.t42"));
    if (!fast) {
      ASSERT_TRUE(c.run().WaitFor("scan page headers ?", 120)) << c.run().Screen();
      c.run().Type("Y");
    }
    c.RunWithoutAlarm(120);
    for (int page : {0x501, 0x502, 0x503, 0x515, 0x516}) {
      const auto records = c.Records("ROWGAP", page);

      ASSERT_EQ(records.size(), 1u) << std::hex << page;
      EXPECT_TRUE(c.Whole(page, records[0])) << std::hex << page;
    }
    // Row 1 of 515 was never sent.
    const std::string row1 = c.Records("ROWGAP", 0x515)[0].substr(40, 40);
    EXPECT_EQ(row1, std::string(40, ' '));
  }
}

TEST(CollectionTest, TheSeededTableKnowsArteByItsHeader) {
  CollectionRun c;
  c.Tune(Fixture("arte.t42"));
  ASSERT_TRUE(c.run().WaitUntil([&] { return !c.Records("ARTE", 0x100).empty(); }, 200))
      << c.run().Screen();
}

// The signal goes just before midnight: the alarm comes after midnight all
// the same; and it goes again by itself when the signal is back, the
// collection going on meanwhile without a key.
TEST(CollectionTest, AlarmAcrossMidnightAndCollectionWhileItIsOpen) {
  CollectionRun c;
  c.run().machine().SetTimeOfDay(23, 59, 40, 0);
  c.Tune("demo3");
  c.run().s().Wait(5);
  c.run().rig()->Silence();
  ASSERT_TRUE(c.run().WaitFor("No signal received", 20)) << c.run().Screen();
  EXPECT_LT(c.run().machine().TimeOfDaySeconds(), 3600) << "after midnight";
  c.Tune("demo3");
  EXPECT_TRUE(c.run().WaitForGone("No signal received", 10)) << c.run().Screen();
  EXPECT_TRUE(c.run().WaitUntil([&] { return !c.Records("ORBIT", 0x601).empty(); }, 120));
}

// Deleting a station's page files takes its files, and the collection goes
// on filling the folders again.
TEST(CollectionTest, DeletingAStationsFilesKeepsTheCollectionGoing) {
  CollectionRun c;
  std::ofstream(c.run().home() / "Sender.tab", std::ios::binary)
      << "ORBIT\r\nJ\r\nN\r\nN\r\nN\r\n40\r\n\r\n";
  c.run().Restart();
  c.Tune("demo3");
  c.RunWithoutAlarm(60);
  ASSERT_FALSE(c.Records("ORBIT", 0x601).empty());
  c.run().Type("G");
  ASSERT_TRUE(c.run().WaitFor("Pages menu", 5)) << c.run().Screen();
  c.run().Type("S");
  c.run().Key("Home");
  c.run().Key("Enter");
  c.run().Type("D");
  ASSERT_TRUE(c.run().Shows("ORBIT: delete page files ?")) << c.run().Screen();
  c.run().Type("Y", 1);
  EXPECT_TRUE(c.Records("ORBIT", 0x601).empty());
  c.run().Key("Esc");
  EXPECT_TRUE(c.run().WaitUntil([&] { return !c.Records("ORBIT", 0x601).empty(); }, 120))
      << c.run().Screen();
}

// A decoder that does not answer: nothing it "reads" is a page.
TEST(CollectionTest, WithoutADecoderNoPageIsSavedAndTheErrorShowsOnce) {
  RunOptions o;
  o.board = "none";
  ProgramRun run(o);
  run.s().Wait(1);
  run.TypePage("200");
  run.s().Wait(5);
  // Said at most once: whatever the page memories give back, no page.
  const bool said = run.Shows("Decoder delivers no pages");
  if (said) run.Key("Enter");
  EXPECT_FALSE(fs::exists(run.home() / "TELE2" / "00.vtx"));
  EXPECT_FALSE(run.Shows("Page file found")) << run.Screen();
  run.TypePage("200");
  run.s().Wait(5);
  if (said) {
    EXPECT_FALSE(run.Shows("Decoder delivers no pages")) << "once\n" << run.Screen();
  }
  EXPECT_FALSE(fs::exists(run.home() / "TELE2" / "00.vtx"));
  EXPECT_FALSE(run.Shows("Page file found")) << run.Screen();
  EXPECT_TRUE(run.Shows("Page   200")) << run.Screen();
}

TEST(CollectionTest, PortLinesThatReachNoDecoderSaveNothing) {
  RunOptions o;
  o.board = "port";
  o.setup = [](Settings& s) {
    s.InterfaceLpt = false;
    s.InterfacePort = true;
  };
  ProgramRun run(o);
  run.s().Wait(120);
  for (int m = 1; m <= 8; ++m) {
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(run.home() / ("TELE" + std::to_string(m)), ec) || ec) << "TELE" << m;
  }
  EXPECT_TRUE(run.Shows("Decoder delivers no pages")) << run.Screen();
}

}  // namespace
}  // namespace miralux::e2e
