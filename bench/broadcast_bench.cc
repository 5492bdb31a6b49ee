// How fast the signal side runs: the demo generator alone, the transmitter
// handing the demo over in one-second steps, and the transmitter's answer
// when nothing is due (the chip asks on every bus access).
#include <benchmark/benchmark.h>

#include <memory>

#include "broadcast/demo_service.h"
#include "broadcast/transmitter.h"

namespace {

void BM_DemoServiceNext(benchmark::State& state) {
  broadcast::DemoService demo(broadcast::DemoStation::kDemo, [] { return 43200.0; });
  broadcast::Packet packet;
  for (auto _ : state) {
    demo.Next(packet);
    benchmark::DoNotOptimize(packet);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoServiceNext);

void BM_TransmitterDeliversDemo(benchmark::State& state) {
  uint64_t now = 0;
  broadcast::Transmitter transmitter;
  transmitter.Tune(std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo,
                                                            [&now] { return 43200.0 + now / 1e6; }),
                   false, 0);
  uint64_t packets = 0;
  const std::function<void(const broadcast::Packet&)> sink =
      [&packets](const broadcast::Packet& p) {
        packets += p[2] & 1;
        ++packets;
      };
  for (auto _ : state) {
    now += 1'000'000;  // one second of broadcast per iteration
    transmitter.Deliver(now, sink);
  }
  benchmark::DoNotOptimize(packets);
  state.SetItemsProcessed(static_cast<int64_t>(transmitter.PacketsSent()));
}
BENCHMARK(BM_TransmitterDeliversDemo);

void BM_TransmitterNothingDue(benchmark::State& state) {
  broadcast::Transmitter transmitter;
  transmitter.Tune(
      std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo, [] { return 0.0; }),
      false, 0);
  const std::function<void(const broadcast::Packet&)> sink = [](const broadcast::Packet&) {};
  transmitter.Deliver(0, sink);  // the first line goes out at once
  uint64_t now = 1;
  for (auto _ : state) {
    // Within one line period nothing further is due.
    transmitter.Deliver(now, sink);
    now = now % 50 + 1;
  }
}
BENCHMARK(BM_TransmitterNothingDue);

}  // namespace
