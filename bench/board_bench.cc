// The decoder board's costs: the CPU time of one whole-page read by the
// program through each of the four adapters (every line change a port access
// that also lets the chip catch up with the signal), and how many packets a
// second the chip takes in while it captures into four page memories.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/decoder_board.h"
#include "board/decoder_chip.h"
#include "broadcast/demo_service.h"
#include "pc/machine.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/setup/settings.h"

namespace {

// One whole-page read by the program, through each of the four ways to the
// board; the program set up for the same interface.
struct Placement {
  const char* name;  // as the launcher takes it
  void (*setup)(miralux::Settings&);
};

const Placement kPlacements[] = {
    {"lpt2", [](miralux::Settings&) {}},
    {"elv:300",
     [](miralux::Settings& s) {
       s.InterfaceLpt = false;
       s.InterfaceElv = true;
       s.BasePort = 0x300;
     }},
    {"qz:300",
     [](miralux::Settings& s) {
       s.InterfaceLpt = false;
       s.InterfaceQz = true;
       s.BasePort = 0x300;
     }},
    {"port:~300/01,~300/02,301/01",
     [](miralux::Settings& s) {
       s.InterfaceLpt = false;
       s.InterfacePort = true;
       s.SdaOutLine = {0x300, 0x01, true};
       s.SclOutLine = {0x300, 0x02, true};
       s.SdaInLine = {0x301, 0x01, false};
     }},
};

void BM_DecoderReadPage(benchmark::State& state) {
  const Placement& place = kPlacements[state.range(0)];
  state.SetLabel(place.name);
  pc::Machine machine{pc::MachineConfig{}};
  board::BoardPlacement placement;
  std::string error;
  if (!board::ParseBoardPlacement(place.name, placement, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  board::DecoderBoard board(machine, placement);
  board.transmitter().Tune(
      std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo,
                                               [&machine] { return machine.TimeOfDaySeconds(); }),
      true, machine.NowMicros());
  miralux::Program program(machine);
  place.setup(program.settings);
  std::array<miralux::PageImage, 4> images{};
  program.acquisition.WorkImages = miralux::PageStore(images.data(), 4);
  if (!miralux::DecoderInit(program)) {
    state.SkipWithError("decoder not found");
    return;
  }
  miralux::DecoderRequestPage(program, 0, "100", "****");
  const uint64_t accesses_before = machine.ports().accesses();
  const uint64_t micros_before = machine.NowMicros();
  for (auto _ : state) {
    miralux::DecoderReadPage(program, 0);
    benchmark::DoNotOptimize(images[0]);
  }
  if (program.hardware.PageMemoryReadStatus[0] != 0) state.SkipWithError("read failed");
  state.counters["port_accesses_per_read"] =
      benchmark::Counter(static_cast<double>(machine.ports().accesses() - accesses_before),
                         benchmark::Counter::kAvgIterations);
  // What the read costs the program in machine time (the cost model).
  state.counters["machine_ms_per_read"] =
      benchmark::Counter(static_cast<double>(machine.NowMicros() - micros_before) / 1000.0,
                         benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecoderReadPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ChipPacketIntake(benchmark::State& state) {
  // A minute of the demo broadcast, made before the clock starts.
  broadcast::DemoService demo(broadcast::DemoStation::kDemo, [] { return 43200.0; });
  std::vector<broadcast::Packet> packets(48'000);
  for (auto& p : packets) demo.Next(p);

  board::DecoderChip chip;
  // Program start values, then requests as the acquisition makes them.
  const auto write = [&chip](std::vector<uint8_t> bytes) {
    chip.Select(board::DecoderChip::kWriteAddress);
    for (uint8_t b : bytes) chip.Write(b);
    chip.Stop();
  };
  write({1, 0x44});
  write({2, 0x00, 0x19, 0x10, 0x10, 0, 0, 0, 0});  // 100
  write({2, 0x10, 0x08, 0, 0, 0, 0, 0, 0});        // *** every header
  write({2, 0x20, 0x19, 0x1F, 0x10, 0, 0, 0, 0});  // 1F0
  write({2, 0x30, 0x1A, 0x10, 0x10, 0, 0, 0, 0});  // 200
  size_t next = 0;
  for (auto _ : state) {
    chip.Receive(packets[next]);
    if (++next == packets.size()) next = 0;
  }
  benchmark::DoNotOptimize(chip.memory(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChipPacketIntake);

}  // namespace
