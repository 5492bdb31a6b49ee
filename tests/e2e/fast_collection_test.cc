// Fast collection in the whole program, headless in virtual time: the demo
// stations and a real recording are cached close to the time they take to
// transmit, on every board placement, every saved subpage exactly one
// transmission, and the user's page and the screen as with the classic
// collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "broadcast/demo_plan.h"
#include "broadcast/reference_receiver.h"
#include "broadcast/signal_source.h"
#include "host/demo_page_files.h"
#include "program/acquisition/acquisition_state.h"
#include "program_run.h"

namespace miralux::e2e {
namespace {

// The 40 bytes of a transmitted row as the decoder stores them (8-bit mode:
// as received); an empty row was not sent and reads as spaces.
std::string StoredRow(const std::string& sent) {
  return sent.empty() ? std::string(40, ' ') : sent;
}

std::string Record(const std::string& file, size_t i) {
  return file.substr(i * kPageImageSize, kPageImageSize);
}

int SubpageOfRecord(const std::string& record) {
  const auto* row25 = reinterpret_cast<const uint8_t*>(record.data()) + kImageRow25;
  return (row25[2] & 0x0F) + 10 * (row25[3] & 0x07) + 100 * (row25[4] & 0x0F) +
         1000 * (row25[5] & 0x03);
}

// Every record of every page file of the demo station holds rows 1..23 of
// exactly one subpage as the plan sends it; returns how many were checked.
int ExpectWholeDemoSubpages(const fs::path& home, const broadcast::DemoPlan& plan) {
  int checked = 0;
  for (const broadcast::DemoPage& page : plan.pages) {
    // Page 100, the start page, comes through the user's own request: it
    // is held to the same.
    if (page.top_table) continue;
    char name[32];
    std::snprintf(name, sizeof name, "TELE%d/%s%02X.vtx", page.magazine(),
                  plan.station_name.c_str(), page.number & 0xFF);
    const std::string file = ReadWholeFile(home / name);
    for (size_t i = 0; i < file.size() / kPageImageSize; ++i) {
      const std::string record = Record(file, i);
      const int s = SubpageOfRecord(record);
      const size_t index = page.subpage_count() == 1 ? 0 : static_cast<size_t>(s - 1);
      if (index >= page.subpages.size()) {
        ADD_FAILURE() << name << " record " << i << " holds subpage " << s;
        continue;
      }
      for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(record.substr(row * 40, 40), StoredRow(page.subpages[index].rows[row]))
            << name << " record " << i << " row " << row;
      }
      ++checked;
    }
  }
  return checked;
}

// How many demo pages TOP lists for fetching have no page file yet that
// holds every subpage, each in its place.
size_t IncompleteDemoPages(const fs::path& home, const broadcast::DemoPlan& plan) {
  size_t incomplete = host::MissingDemoPageFiles(home, plan).size();
  for (const broadcast::DemoPage& page : plan.pages) {
    if (page.top_table || page.subpage_count() < 2) continue;
    char name[32];
    std::snprintf(name, sizeof name, "TELE%d/%s%02X.vtx", page.magazine(),
                  plan.station_name.c_str(), page.number & 0xFF);
    const std::string file = ReadWholeFile(home / name);
    for (int i = 0; i < page.subpage_count(); ++i) {
      if (file.size() >= static_cast<size_t>(i + 1) * kPageImageSize &&
          SubpageOfRecord(Record(file, i)) != i + 1) {
        ++incomplete;
        break;
      }
    }
  }
  return incomplete;
}

RunOptions Fast(const std::string& source = "demo", const std::string& board = "lpt2",
                std::function<void(Settings&)> more = {}) {
  RunOptions o;
  o.source = source;
  o.loop = source.rfind("t42:", 0) == 0;
  o.board = board;
  o.setup = [more](Settings& s) {
    s.FastCollection = true;
    if (more) more(s);
  };
  return o;
}

TEST(FastCollectionTest, DemoServiceIsCachedWholeAndTheUserPageShowsAsBefore) {
  ProgramRun run(Fast());
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo);
  const size_t pages = plan.pages.size();
  ASSERT_TRUE(run.WaitUntil([&] { return IncompleteDemoPages(run.home(), plan) == 0; }, 120))
      << IncompleteDemoPages(run.home(), plan) << " of " << pages << " incomplete";
  EXPECT_GT(ExpectWholeDemoSubpages(run.home(), plan), 0);
  // The status line shows what each page memory collects.
  EXPECT_NE(run.Row(24).find("**"), std::string::npos) << run.Row(24);
  // The user's page comes as before.
  run.TypePage("101");
  EXPECT_TRUE(run.WaitFor("Impressum", 30)) << run.Screen();
}

TEST(FastCollectionTest, WorksOnEveryBoardPlacement) {
  struct Case {
    const char* board;
    std::function<void(Settings&)> interface;
  } cases[] = {
      {"lpt1", {}},
      {"elv:300",
       [](Settings& s) {
         s.InterfaceLpt = false;
         s.InterfaceElv = true;
         s.BasePort = 0x300;
       }},
      {"qz:300",
       [](Settings& s) {
         s.InterfaceLpt = false;
         s.InterfaceQz = true;
         s.BasePort = 0x300;
       }},
      {"port",
       [](Settings& s) {
         s.InterfaceLpt = false;
         s.InterfacePort = true;
         s.SdaOutLine = {0x300, 0x01, true};
         s.SclOutLine = {0x300, 0x02, true};
         s.SdaInLine = {0x301, 0x01, false};
       }},
  };
  const broadcast::DemoPlan plan = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    ProgramRun run(Fast("demo2", c.board, c.interface));
    const size_t total = host::MissingDemoPageFiles(fs::path("/nonexistent"), plan).size();
    ASSERT_TRUE(run.WaitUntil(
        [&] { return host::MissingDemoPageFiles(run.home(), plan).size() * 2 < total; }, 60))
        << host::MissingDemoPageFiles(run.home(), plan).size() << " of " << total << " missing\n"
        << run.Screen();
    EXPECT_GT(ExpectWholeDemoSubpages(run.home(), plan), 0);
  }
}

// A subcode as the control row's digits give it, read as a decimal subpage
// number.
int SubpageOfSubcode(uint16_t subcode) {
  return (subcode & 0x0F) + 10 * ((subcode >> 4) & 7) + 100 * ((subcode >> 7) & 0x0F) +
         1000 * ((subcode >> 11) & 3);
}

// The page file of `page` under whatever station name the program gave it.
fs::path PageFileOf(const fs::path& home, int page) {
  char tail[16];
  std::snprintf(tail, sizeof tail, "%02X.vtx", page & 0xFF);
  const fs::path folder = home / ("TELE" + std::to_string(page >> 8));
  if (!fs::exists(folder)) return {};
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 6 && name.compare(name.size() - 6, 6, tail) == 0) return entry.path();
  }
  return {};
}

TEST(FastCollectionTest, RecordingsAreCachedWholeWithEverySubpageTheyCarry) {
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      // RAI Televideo, one second of a TOP service: many pages carry one
      // subpage of a longer carousel.
      {"televideo",
       std::string(MIRALUX_SOURCE_DIR) + "/../shared/data/televideo/televideo-pid576.t42"},
      // A service without TOP whose carousel is sent without the erase bit.
      {"northtxt", std::string(MIRALUX_TEST_DATA_DIR) + "/collection/northtxt.t42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!fs::exists(c.path)) {
      ADD_FAILURE() << "no recording at " << c.path;
      continue;
    }
    // What a receiver that sees every packet makes of the (looped) recording.
    broadcast::ReferenceReceiver reference;
    std::string error;
    auto source = broadcast::OpenSource(
        "t42:" + c.path, [] { return 0.0; }, &error);
    ASSERT_TRUE(source) << error;
    broadcast::Packet packet{};
    for (int pass = 0; pass < 3; ++pass) {
      while (source->Next(packet)) reference.Feed(packet, 0);
      source->Rewind();
    }
    std::map<int, std::set<int>> expected;
    for (const auto& [page, subcodes] : reference.PagesSent()) {
      if ((page & 0x0F) > 9 || ((page >> 4) & 0x0F) > 9) continue;  // TOP tables
      for (uint16_t subcode : subcodes) expected[page].insert(SubpageOfSubcode(subcode));
    }
    ASSERT_FALSE(expected.empty());

    ProgramRun run(Fast("t42:" + c.path));
    // Every page in a file that holds each of its subpages (in order of
    // subcode, so not necessarily subpage s in record s).
    auto incomplete = [&] {
      int count = 0;
      for (const auto& [page, subpages] : expected) {
        const fs::path path = PageFileOf(run.home(), page);
        const std::string file = path.empty() ? std::string() : ReadWholeFile(path);
        std::set<int> held;
        for (size_t i = 0; i < file.size() / kPageImageSize; ++i)
          held.insert(SubpageOfRecord(Record(file, i)));
        if (!std::includes(held.begin(), held.end(), subpages.begin(), subpages.end())) ++count;
      }
      return count;
    };
    EXPECT_TRUE(run.WaitUntil([&] { return incomplete() == 0; }, 90))
        << incomplete() << " of " << expected.size() << " pages incomplete\n"
        << run.Screen();
    // Every subpage saved equals one transmission.
    int checked = 0;
    for (const auto& [page, subpages] : expected) {
      const fs::path path = PageFileOf(run.home(), page);
      if (path.empty()) continue;
      const std::string file = ReadWholeFile(path);
      for (size_t i = 0; i < file.size() / kPageImageSize; ++i) {
        const std::string record = Record(file, i);
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        const uint8_t* row25 = bytes + kImageRow25;
        const uint16_t subcode =
            static_cast<uint16_t>((row25[2] & 0x0F) | (row25[3] & 7) << 4 | (row25[4] & 0x0F) << 7 |
                                  (row25[5] & 3) << 11);
        EXPECT_TRUE(reference.IsWholeTransmission(page, subcode, bytes + 40))
            << path << " record " << i;
        ++checked;
      }
    }
    EXPECT_GE(checked, static_cast<int>(expected.size()));
  }
}

TEST(FastCollectionTest, SetupDialogSwitchesTheCollectionAndSavesLineThirtyOne) {
  ProgramRun run;  // a setup file without fast collection
  ASSERT_TRUE(run.WaitFor("Main menu", 20)) << run.Screen();
  run.Type("S");
  ASSERT_TRUE(run.Shows("Fast collection off")) << run.Screen();
  run.Key("F1");
  EXPECT_TRUE(run.Shows("Fast collection: keep every page")) << run.Screen();
  run.Key("Esc");
  run.Type("F");
  ASSERT_TRUE(run.Shows("Fast collection on")) << run.Screen();
  // It counts at once: the page memories take wildcard requests.
  run.Settle(3);
  EXPECT_NE(run.Row(24).find("**"), std::string::npos) << run.Row(24);
  run.Type("S", 1);  // save
  const std::string saved = ReadWholeFile(run.home() / "setup.vtx");
  EXPECT_NE(saved.find("\r\nJ\r\n", saved.size() - 6), std::string::npos) << saved;
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 31);
  // And back: the classic scan asks for single pages again.
  run.Type("F");
  ASSERT_TRUE(run.Shows("Fast collection off")) << run.Screen();
  run.Settle(5);
  EXPECT_EQ(run.Row(24).find("**"), std::string::npos) << run.Row(24);
}

}  // namespace
}  // namespace miralux::e2e
