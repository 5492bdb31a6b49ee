#include "host/bus_costs.h"

#include <array>
#include <memory>

#include "board/board_placement.h"
#include "board/decoder_board.h"
#include "broadcast/demo_service.h"
#include "pc/machine.h"
#include "program/hardware/decoder.h"
#include "program/program.h"

namespace host {

bool MeasureBusCosts(broadcast::BusCosts& costs, std::string* error) {
  board::BoardPlacement placement;
  std::string reason;
  if (!board::ParseBoardPlacement("lpt2", placement, reason)) {
    if (error) *error = reason;
    return false;
  }
  pc::Machine machine{pc::MachineConfig{}};
  board::DecoderBoard decoder_board(machine, placement);
  decoder_board.transmitter().Tune(
      std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo,
                                               [&machine] { return machine.TimeOfDaySeconds(); }),
      true, machine.NowMicros());
  // The program's default setup: the printer-port interface, found by
  // searching the ports.
  miralux::Program program(machine);
  const uint64_t before_init = machine.NowMicros();
  if (!miralux::DecoderInit(program)) {
    if (error) *error = "no decoder on LPT2";
    return false;
  }
  costs.startup_seconds = static_cast<double>(machine.NowMicros() - before_init) / 1e6;

  // What a subpage needs at the least: its control row (page, subcode and
  // flags), the header text and display rows 1..23, each part behind a
  // pointer write of its own, as the collection reads them.
  miralux::DecoderRequestPage(program, 0, "100", "****");
  const struct {
    uint8_t row, column;
    uint16_t count;
  } parts[] = {{25, 0, 10}, {0, 8, 32}, {1, 0, 23 * 40}};
  std::array<uint8_t, 23 * 40> bytes{};
  constexpr int kReads = 4;
  const uint64_t before_reads = machine.NowMicros();
  for (int i = 0; i < kReads; ++i) {
    for (const auto& part : parts) {
      if (!miralux::DecoderReadMemory(program, 0, part.row, part.column, part.count,
                                      bytes.data())) {
        if (error) *error = "a read of the decoder failed";
        return false;
      }
    }
  }
  costs.read_seconds = static_cast<double>(machine.NowMicros() - before_reads) / 1e6 / kReads;
  return true;
}

}  // namespace host
