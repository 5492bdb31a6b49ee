// Test helpers for the toolkit: a machine with the program on it, keys fed
// through the idle hook the way a user would type them while the program
// waits, and the screen read back as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/program.h"
#include "program/ui/texts.h"
#include "program/ui/toolkit.h"

namespace miralux::testing {

// BIOS key words (scan code << 8 | character).
namespace keys {
inline constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kTab = 0x0F09, kBackspace = 0x0E08;
inline constexpr uint16_t kCtrlY = 0x1519, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00;
inline constexpr uint16_t kRight = 0x4D00, kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900;
inline constexpr uint16_t kPgDn = 0x5100, kIns = 0x5200, kDel = 0x5300, kF1 = 0x3B00;
inline constexpr uint16_t kF2 = 0x3C00;
// Grey cursor block of an enhanced keyboard.
inline constexpr uint16_t kGreyUp = 0x48E0, kGreyDown = 0x50E0, kGreyEnd = 0x4FE0;
inline constexpr uint16_t Char(char c) { return static_cast<uint8_t>(c); }
}  // namespace keys

// Thrown when the program waits for a key after the script has run out.
struct ScriptExhausted {};

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(std::string language = "en") {
    home_ = std::filesystem::temp_directory_path() /
            ("miralux-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(home_);
    pc::MachineConfig config;
    config.home = home_;
    config.resource_dirs = {std::filesystem::path(MIRALUX_SOURCE_DIR) / "data" / language};
    machine_ = std::make_unique<pc::Machine>(config);
    program_ = std::make_unique<Program>(*machine_);
    ToolkitInit(p());
    p().ui.IdleHook = [this] { Idle(); };
  }
  ~UiFixture() override {
    program_.reset();
    machine_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  Program& p() { return *program_; }
  pc::Machine& m() { return *machine_; }
  const std::filesystem::path& home() const { return home_; }

  // Keys the user types, one at a time, whenever the program waits with an
  // empty keyboard buffer.
  void Type(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) script_.push_back({w, nullptr});
  }
  void TypeText(const std::string& text) {
    for (char c : text) script_.push_back({keys::Char(c), nullptr});
  }
  // Runs `check` the next time the program waits with nothing left to read
  // (the screen then shows what the user sees before the next key).
  void Then(std::function<void()> check) { script_.push_back({0, std::move(check)}); }
  size_t idle_calls() const { return idle_calls_; }
  bool script_done() const { return script_.empty(); }

  // Writes a file into the program's current folder.
  void WriteHomeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(home_ / name, std::ios::binary) << bytes;
  }

  // Row (1-based) of the visible screen as raw code page 437 bytes.
  std::string Row(int row) {
    std::string text;
    for (int col = 0; col < m().ScreenColumns(); ++col) {
      text += static_cast<char>(m().ScreenChar(col, row - 1));
    }
    return text;
  }
  // Characters of row `row` from column `x` (1-based), `width` cells.
  std::string Cells(int x, int row, int width) { return Row(row).substr(x - 1, width); }
  uint8_t AttrAt(int x, int y) { return m().ScreenAttr(x - 1, y - 1); }
  uint8_t CharAt(int x, int y) { return m().ScreenChar(x - 1, y - 1); }
  // Whole screen memory page (characters and attributes, 4000 bytes + the
  // memory behind it up to `bytes`).
  std::vector<uint8_t> ScreenMemory(size_t bytes = 32768) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i) {
      out[i] = m().Peek(p().ui.ScreenSegment, static_cast<uint16_t>(i));
    }
    return out;
  }
  // Fills the visible screen with a pattern of distinct characters and
  // attributes, so that any cell a window fails to restore shows.
  void PaintPattern() {
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= p().ui.ScreenColumns; ++x) {
        const uint16_t offset = static_cast<uint16_t>(((y - 1) * p().ui.ScreenColumns + x - 1) * 2);
        m().Poke(p().ui.ScreenSegment, offset, static_cast<uint8_t>('A' + (x + y) % 26));
        m().Poke(p().ui.ScreenSegment, offset + 1, static_cast<uint8_t>((x * 7 + y * 3) & 0x7F));
      }
    }
  }

 private:
  struct Step {
    uint16_t key;
    std::function<void()> check;
  };

  void Idle() {
    ++idle_calls_;
    if (m().PeekWord(0x40, 0x1A) != m().PeekWord(0x40, 0x1C)) return;
    if (script_.empty()) throw ScriptExhausted{};
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.check) {
      step.check();
    } else {
      m().PushKeyWord(step.key);
    }
  }

  static inline int counter_ = 0;
  std::filesystem::path home_;
  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<Program> program_;
  std::deque<Step> script_;
  size_t idle_calls_ = 0;
};

}  // namespace miralux::testing
