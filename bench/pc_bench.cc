// Port accesses through the machine: the decoder board's bit-banged bus
// makes millions of them, so the cost per access must stay tiny.
#include <benchmark/benchmark.h>

#include "pc/machine.h"

namespace {

class Latch : public pc::PortDevice {
 public:
  uint8_t In(uint16_t) override { return value_; }
  void Out(uint16_t, uint8_t value) override { value_ = value; }

 private:
  uint8_t value_ = 0;
};

class IdleHost : public pc::Host {
 public:
  void Service(pc::Machine&) override { ++calls; }
  uint64_t calls = 0;
};

pc::MachineConfig BenchConfig() {
  pc::MachineConfig c;
  c.home = "/tmp";
  return c;
}

void BM_PortOutIn(benchmark::State& state) {
  pc::Machine machine(BenchConfig());
  Latch latch;
  machine.ports().Claim(0x278, 0x27A, &latch);
  IdleHost host;
  machine.SetHost(&host);  // the service check is part of every access
  uint8_t v = 0;
  for (auto _ : state) {
    machine.Out(0x278, v);
    v = static_cast<uint8_t>(machine.In(0x279) + 1);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["accesses/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PortOutIn);

void BM_UnmappedPortIn(benchmark::State& state) {
  pc::Machine machine(BenchConfig());
  for (auto _ : state) benchmark::DoNotOptimize(machine.In(0x2F8));
  state.counters["accesses/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnmappedPortIn);

}  // namespace
