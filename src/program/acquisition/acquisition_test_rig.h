// Test rig for the acquisition: a Program on an emulated PC with the decoder
// board on LPT2, fed by a small scripted teletext service. Header-only; used
// by the acquisition tests.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/decoder_board.h"
#include "broadcast/packet_format.h"
#include "broadcast/signal_source.h"
#include "pc/machine.h"
#include "program/acquisition/acquisition_init.h"
#include "program/acquisition/acquisition_poll.h"
#include "program/program.h"

namespace miralux::testing {

// One transmission of a page: the rows sent after its header.
struct ScriptedPage {
  ScriptedPage(int magazine, int page, uint16_t subcode, std::vector<std::string> rows,
               std::string station = "TESTTV", bool erase = true)
      : magazine(magazine),
        page(page),
        subcode(subcode),
        rows(std::move(rows)),
        station(std::move(station)),
        erase(erase) {}

  int magazine;
  int page;                       // tens * 16 + units
  uint16_t subcode;               // as sent in the header
  std::vector<std::string> rows;  // rows 1.. in order; an empty row is not sent
  std::string station;            // header text before the clock
  bool erase;                     // C4
};

// Sends the pages of `cycle` one after the other, again and again, each
// header carrying the machine's time of day as hh:mm:ss; magazine-serial
// unless `serial` is false (then a page ends at the next header of its
// magazine only).
class ScriptedService : public broadcast::PacketSource {
 public:
  ScriptedService(std::vector<ScriptedPage> cycle, std::function<double()> time_of_day,
                  bool serial = true)
      : cycle_(std::move(cycle)), time_of_day_(std::move(time_of_day)), serial_(serial) {}

  bool Next(broadcast::Packet& packet) override {
    if (cycle_.empty()) return false;
    const ScriptedPage& page = cycle_[index_];
    if (row_ == 0) {
      broadcast::PageHeader header;
      header.magazine = page.magazine;
      header.page = page.page;
      header.subcode = page.subcode;
      header.control = static_cast<uint16_t>((serial_ ? broadcast::kMagazineSerial : 0) |
                                             (page.erase ? broadcast::kErasePage : 0));
      broadcast::BuildHeader(packet, header, HeaderText(page));
    } else {
      broadcast::BuildRow(packet, page.magazine, row_, page.rows[row_ - 1]);
      // A row left empty is not sent: a quiet line instead.
      if (page.rows[row_ - 1].empty()) broadcast::BuildRow(packet, 8, 25, "");
    }
    if (++row_ > static_cast<int>(page.rows.size())) {
      row_ = 0;
      index_ = (index_ + 1) % cycle_.size();
    }
    return true;
  }
  bool Rewind() override {
    index_ = 0;
    row_ = 0;
    return true;
  }

 private:
  std::string HeaderText(const ScriptedPage& page) const {
    // 32 characters: 8 of page number area, then the station, then the clock.
    long seconds = std::lround(std::floor(time_of_day_())) % 86400;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    std::string text = "P" + std::to_string(page.magazine) + "    " + page.station;
    text.resize(24, ' ');
    return text + clock;
  }

  std::vector<ScriptedPage> cycle_;
  std::function<double()> time_of_day_;
  bool serial_;
  size_t index_ = 0;
  int row_ = 0;
};

// A program on a machine with the board attached, acquisition started.
class AcquisitionRig {
 public:
  explicit AcquisitionRig(std::vector<ScriptedPage> cycle, uint32_t free_memory = 420 * 1024)
      : home_(MakeHome()),
        machine_(Config(home_, free_memory)),
        board_(machine_, board::BoardPlacement{}),
        program_(machine_) {
    Tune(std::move(cycle));
  }
  ~AcquisitionRig() { std::filesystem::remove_all(home_); }

  void Tune(std::vector<ScriptedPage> cycle, bool serial = true) {
    pc::Machine* m = &machine_;
    board_.transmitter().Tune(std::make_unique<ScriptedService>(
                                  std::move(cycle), [m] { return m->TimeOfDaySeconds(); }, serial),
                              true, machine_.NowMicros());
  }

  // Switches to a named signal ("demo", "demo2"...).
  void TuneSignal(const std::string& name) {
    pc::Machine* m = &machine_;
    std::string error;
    board_.transmitter().Tune(broadcast::OpenSource(
                                  name, [m] { return m->TimeOfDaySeconds(); }, &error),
                              true, machine_.NowMicros());
  }

  pc::Machine& machine() { return machine_; }
  board::DecoderBoard& board() { return board_; }
  Program& program() { return program_; }
  const std::filesystem::path& home() const { return home_; }

  // Polls until `done` or `seconds` of machine time have passed.
  bool PollUntil(const std::function<bool()>& done, double seconds) {
    double end = machine_.NowMicros() / 1e6 + seconds;
    while (machine_.NowMicros() / 1e6 < end) {
      AcquisitionPoll(program_);
      if (done()) return true;
    }
    return done();
  }

 private:
  static std::filesystem::path MakeHome() {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("acq_rig_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  static pc::MachineConfig Config(const std::filesystem::path& home, uint32_t free_memory) {
    pc::MachineConfig config;
    config.home = home;
    config.free_memory = free_memory;
    return config;
  }

  std::filesystem::path home_;
  pc::Machine machine_;
  board::DecoderBoard board_;
  Program program_;
};

}  // namespace miralux::testing
