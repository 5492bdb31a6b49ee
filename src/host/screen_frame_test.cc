#include "host/screen_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace host {
namespace {

class TextLeftOnScreenTest : public ::testing::Test {
 protected:
  TextLeftOnScreenTest() : machine_(Config()) {}
  static pc::MachineConfig Config() {
    pc::MachineConfig config;
    config.home = ::testing::TempDir();
    return config;
  }
  void Write(int column, int row, const std::string& text) {
    for (unsigned char c : text)
      machine_.PokeWord(0xB800, static_cast<uint16_t>((row * 80 + column++) * 2),
                        static_cast<uint16_t>(c | 0x07 << 8));
  }
  void Clear() {
    for (int cell = 0; cell < 80 * 25; ++cell)
      machine_.PokeWord(0xB800, static_cast<uint16_t>(cell * 2), 0x0720);
  }
  pc::Machine machine_;
};

TEST_F(TextLeftOnScreenTest, AFatalMessageIsKeptAndABlankScreenGivesNothing) {
  Clear();
  EXPECT_EQ(TextLeftOnScreen(machine_), "") << "a normal end clears the screen";

  // The message of a program that could not go on, as its console shows it.
  Write(10, 10, "!!! Programmabbruch !!!");
  Write(10, 12, "Datei : VTMENUE.MLX nicht gefunden  ");
  EXPECT_EQ(TextLeftOnScreen(machine_),
            "          !!! Programmabbruch !!!\n"
            "\n"
            "          Datei : VTMENUE.MLX nicht gefunden\n");

  // Letters of code page 437 come out as the characters they show.
  Clear();
  Write(0, 0, "Gr\x81\xE1\x65");
  EXPECT_EQ(TextLeftOnScreen(machine_), "Grüße\n");
}

}  // namespace
}  // namespace host
