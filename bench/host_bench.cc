// What the front ends cost: bytes the terminal output sends for an
// unchanged screen (must be none) and for a screen on which every cell
// changes, and the time to write one PNG screenshot.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "host/png_screenshot.h"
#include "host/terminal_screen.h"
#include "host/terminal_test_support.h"
#include "pc/machine.h"

namespace {

using host::ScreenFrame;

// A made-up teletext-like screen: each row in colour runs of 4 to 19 cells,
// letters and mosaics; different seeds give screens that differ in every
// cell's character.
ScreenFrame PageLikeFrame(uint32_t seed, int shift) {
  ScreenFrame frame;
  frame.palette = host::StandardTextPalette();
  frame.cells.resize(80 * 25);
  uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  for (int row = 0; row < 25; ++row) {
    int column = 0;
    while (column < 80) {
      const int run = 4 + next() % 16;
      const uint8_t attr = static_cast<uint8_t>((next() % 8) << 4 | (8 + next() % 8));
      for (int i = 0; i < run && column < 80; ++i, ++column) {
        const uint8_t code = static_cast<uint8_t>(0x41 + (row + column + shift) % 26);
        frame.cells[row * 80 + column] = static_cast<uint16_t>(code | attr << 8);
      }
    }
  }
  return frame;
}

const char* TypeName(int index) { return index == 0 ? "xterm-direct" : "xterm-256color"; }

void BM_TerminalUnchangedScreen(benchmark::State& state) {
  host::CursesOnFile term(TypeName(static_cast<int>(state.range(0))));
  if (!term.ok()) {
    state.SkipWithError("terminal type not installed");
    return;
  }
  host::TerminalScreen screen;
  const ScreenFrame frame = PageLikeFrame(1, 0);
  screen.Draw(frame, host::Cp437GlyphMap(), true);
  const long before = term.BytesWritten();
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.Draw(frame, host::Cp437GlyphMap(), true));
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(term.BytesWritten() - before) / static_cast<double>(state.iterations());
  state.SetLabel(TypeName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TerminalUnchangedScreen)->Arg(0)->Arg(1);

void BM_TerminalEveryCellChanges(benchmark::State& state) {
  host::CursesOnFile term(TypeName(static_cast<int>(state.range(0))));
  if (!term.ok()) {
    state.SkipWithError("terminal type not installed");
    return;
  }
  host::TerminalScreen screen;
  const ScreenFrame frames[2] = {PageLikeFrame(1, 0), PageLikeFrame(2, 13)};
  screen.Draw(frames[1], host::Cp437GlyphMap(), true);
  const long before = term.BytesWritten();
  int which = 0;
  for (auto _ : state) {
    screen.Draw(frames[which], host::Cp437GlyphMap(), true);
    which ^= 1;
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(term.BytesWritten() - before) / static_cast<double>(state.iterations());
  state.SetLabel(TypeName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TerminalEveryCellChanges)->Arg(0)->Arg(1);

void BM_WritePngScreenshot(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path();
  pc::MachineConfig config;
  config.home = dir;
  pc::Machine machine(config);
  const ScreenFrame frame = PageLikeFrame(3, 0);
  for (int i = 0; i < 80 * 25; ++i) {
    machine.PokeWord(0xB800, static_cast<uint16_t>(i * 2), frame.cells[i]);
  }
  const std::string path = (dir / "miralux_bench_shot.png").string();
  std::string error;
  for (auto _ : state) {
    if (!host::WritePng(machine, path, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WritePngScreenshot)->Unit(benchmark::kMillisecond);

}  // namespace
