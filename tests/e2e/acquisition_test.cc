// Background acquisition of a whole program run headless on the demo
// service: no keys, only the poll in the key wait. Checks the files the
// acquisition leaves on the emulated drive and the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "board/board_placement.h"
#include "broadcast/demo_plan.h"
#include "host/demo_page_files.h"
#include "host/headless.h"
#include "host/launcher.h"
#include "host/launcher_home.h"
#include "program/acquisition/acquisition_init.h"
#include "program/acquisition/acquisition_poll.h"
#include "program/acquisition/page_store.h"
#include "program/files/station_table.h"
#include "program/program.h"
#include "program/setup/setup_file.h"
#include "program/ui/keys.h"
#include "program/ui/texts.h"
#include "program/ui/toolkit.h"
#include "program/ui/windows.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

// Start-up as far as acquisition needs it, then key waits forever. The
// program publishes itself so the test can look at its state while it is
// paused (the session runs it strictly in turn with the test).
int AcquisitionOnly(pc::Machine& m, Program** published) {
  m.SetVideoMode(3);
  Program p(m);
  *published = &p;
  ToolkitInit(p);
  LoadTextResources(p);
  LoadSetup(p);
  StationTableLoad(p);
  p.driver.InfoWindow = OpenWindow(p, 1, 2, 40, 23, 15, 0, 0, 7);
  InstallIdleHook(p);
  if (!AcquisitionInit(p, true)) return 2;
  p.driver.CurrentPage = "100";
  for (;;) GetKey(p);
}

class AcquisitionSessionTest : public ::testing::Test {
 protected:
  AcquisitionSessionTest() {
    home_ = fs::temp_directory_path() /
            ("miralux-acq-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(home_);
    std::string error;
    EXPECT_TRUE(host::PrepareHome(home_, error)) << error;
    pc::MachineConfig config;
    config.home = home_;
    config.resource_dirs = {fs::path(MIRALUX_SOURCE_DIR) / "data" / "en"};
    session_ = std::make_unique<host::HeadlessSession>(
        config, [this](pc::Machine& m) { return AcquisitionOnly(m, &program_); });
    rig_ = std::make_unique<host::SignalRig>(session_->machine(), board::BoardPlacement{});
    EXPECT_TRUE(rig_->Tune("demo", true, error)) << error;
  }
  ~AcquisitionSessionTest() override {
    rig_.reset();  // while the program is paused and the machine alive
    session_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  std::vector<std::string> MissingPageFiles(const broadcast::DemoPlan& plan) {
    return host::MissingDemoPageFiles(home_, plan);
  }

  // Runs the program until `done` or the limit, checking every second.
  bool RunUntil(const std::function<bool()>& done, double limit_seconds) {
    for (double waited = 0; waited < limit_seconds; waited += 1) {
      if (done()) return true;
      session_->Wait(1);
      if (session_->finished()) return false;
    }
    return done();
  }

  fs::path home_;
  Program* program_ = nullptr;
  std::unique_ptr<host::HeadlessSession> session_;
  std::unique_ptr<host::SignalRig> rig_;
  static inline int counter_ = 0;
};

TEST_F(AcquisitionSessionTest, CollectsTheWholeServiceFollowsATuneAndWatchesTheSignal) {
  const broadcast::DemoPlan demo = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo);
  const fs::path title_list = home_ / "TELE1" / (demo.station_name + "AP.vtx");

  // The TOP tables first: BTT, MPT and the AIT pages with the title list.
  ASSERT_TRUE(RunUntil([&] { return fs::exists(title_list); }, 120));
  ASSERT_NE(program_, nullptr);
  EXPECT_EQ(program_->acquisition.CurrentStation, demo.station_name);
  EXPECT_TRUE(program_->acquisition.BttReceived);
  EXPECT_GT(fs::file_size(title_list), 0u);
  EXPECT_EQ(fs::file_size(title_list) % kTitleEntrySize, 0u);
  ASSERT_TRUE(RunUntil([&] { return program_->acquisition.AitPages[1] == "  "; }, 60));
  for (const broadcast::DemoPage& page : demo.pages) {
    if (page.top_table) continue;
    EXPECT_EQ(program_->acquisition.PageTypeTable[PageTableIndex(page.number)], page.top_kind)
        << std::hex << page.number;
  }

  // Then every page of the service in its page file.
  ASSERT_TRUE(RunUntil([&] { return MissingPageFiles(demo).empty(); }, 900))
      << "missing " << MissingPageFiles(demo).size() << " files, first "
      << MissingPageFiles(demo).front();

  // Another station: the acquisition resets and saves under its name.
  const broadcast::DemoPlan demo2 = broadcast::BuildDemoPlan(broadcast::DemoStation::kDemo2);
  std::string error;
  ASSERT_TRUE(rig_->Tune("demo2", true, error)) << error;
  // Noticed with the first page of the new station that comes: the page
  // memories may be waiting for pages it does not have until their time
  // limits (45 and 70 s).
  ASSERT_TRUE(
      RunUntil([&] { return program_->acquisition.CurrentStation == demo2.station_name; }, 150));
  EXPECT_EQ(program_->driver.CurrentPage, "100");
  ASSERT_TRUE(
      RunUntil([&] { return MissingPageFiles(demo2).size() < demo2.pages.size() / 2; }, 300));
  EXPECT_TRUE(MissingPageFiles(demo).empty()) << "the first station's files are kept";

  // The signal goes: the alarm box within the alarm time and a second.
  const std::string alarm_text = "No signal received";
  ASSERT_FALSE(session_->Screen().find(alarm_text) != std::string::npos);
  const uint16_t alarm_seconds = program_->settings.SignalAlarmSeconds;
  ASSERT_GT(alarm_seconds, 0);
  rig_->Silence();
  const double lost = session_->Seconds();
  ASSERT_TRUE(session_->WaitFor(alarm_text, alarm_seconds + 1.0)) << session_->Screen();
  EXPECT_LE(session_->Seconds() - lost, alarm_seconds + 1.0);
  ASSERT_EQ(session_->machine().tones().size(), 1u);
  // It stays until a key; the key closes it.
  session_->Wait(30);
  EXPECT_NE(session_->Screen().find(alarm_text), std::string::npos);
  EXPECT_EQ(session_->machine().tones().size(), 1u);
  session_->Key("Enter");
  session_->Wait(1);
  EXPECT_EQ(session_->Screen().find(alarm_text), std::string::npos);
}

}  // namespace
}  // namespace miralux
