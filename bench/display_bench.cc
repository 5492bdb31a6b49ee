// How long drawing one page takes: RenderPage of a busy page (colours,
// mosaics with hold, national characters) on the emulated text screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "pc/machine.h"
#include "program/display/render_page.h"
#include "program/program.h"
#include "program/ui/screen.h"

namespace {

void BM_RenderPage(benchmark::State& state) {
  pc::MachineConfig config;
  config.home = std::filesystem::temp_directory_path();
  pc::Machine machine(config);
  miralux::Program p(machine);
  miralux::SetScreenMode(p, 3, 15, 0);
  p.settings.UseVgaFont = state.range(0) != 0;
  std::vector<miralux::PageImage> work(4);
  std::mt19937 random(7);
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 40; ++column) {
      uint8_t byte = static_cast<uint8_t>(0x20 + random() % 0x60);
      if (column % 8 == 0) byte = static_cast<uint8_t>(random() % 0x20);  // spacing attributes
      work[0][row * 40 + column] = byte;
    }
  }
  p.acquisition.WorkImages = miralux::PageStore(work.data(), 4);
  for (auto _ : state) {
    miralux::RenderPage(p, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderPage)->Arg(0)->Arg(1)->ArgName("font");

}  // namespace
