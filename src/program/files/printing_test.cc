#include "program/files/printing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program/program.h"

namespace miralux {
namespace {

namespace fs = std::filesystem;

// A program whose SubpageStore and WorkImages live in plain memory.
class PrintingTest : public ::testing::Test {
 protected:
  PrintingTest()
      : home_(fs::temp_directory_path() / ("printing_test_" + std::to_string(::getpid()))),
        machine_(Config(home_)),
        program_(machine_),
        subpages_(3),
        work_(4) {
    program_.acquisition.SubpageStore = PageStore(subpages_.data(), 3);
    program_.acquisition.WorkImages = PageStore(work_.data(), 4);
    for (PageImage& image : subpages_) image.fill(' ');
  }
  ~PrintingTest() override { fs::remove_all(home_); }

  static pc::MachineConfig Config(const fs::path& home) {
    fs::create_directories(home);
    pc::MachineConfig config;
    config.home = home;
    return config;
  }

  void SetRow(uint16_t subpage, int row, const std::string& bytes) {
    std::copy(bytes.begin(), bytes.end(), subpages_[subpage - 1].begin() + row * 40);
  }
  std::string TextRow(uint16_t k, int row) {
    const PageImage& image = work_[k];
    return std::string(image.begin() + row * 40, image.begin() + row * 40 + 40);
  }

  fs::path home_;
  pc::Machine machine_;
  Program program_;
  std::vector<PageImage> subpages_;
  std::vector<PageImage> work_;
};

TEST_F(PrintingTest, PageAsTextTurnsCodesAndMosaicsIntoBlanks) {
  struct Case {
    std::string row;
    std::string text;  // the start of the plain row
  };
  const Case cases[] = {
      // Mosaic on, a capital stays readable, the mosaic becomes a blank.
      {std::string("\x14\x41\x7F", 3), " A "},
      // A colour code ends the mosaic run.
      {std::string("\x12\x7F\x03xy", 5), "   xy"},
      // German national characters become code page 437.
      {std::string("\x07\x5B\x5C\x5D\x7B\x7C\x7D\x7E", 8),
       std::string(" \x8E\x99\x9A\x84\x94\x81\xE1", 8)},
      // Control codes other than colours are blanks and change nothing.
      {std::string("\x0D\x1DHi", 4), "  Hi"},
      // The section sign is a letter, not a mosaic colour code.
      {std::string("\x07Gesetz \x40 12 Abs. 3", 19), std::string(" Gesetz \x15 12 Abs. 3", 19)},
      // A row of text keeps its full block as code page 437's small square,
      // the same block in a mosaic run is a blank.
      {std::string("\x07\x7F\x17\x7F", 4), std::string(" \xFE  ", 4)},
  };
  for (const Case& c : cases) {
    SetRow(2, 7, c.row + std::string(40 - c.row.size(), ' '));
    PageAsText(program_, 2, 3);
    EXPECT_EQ(TextRow(3, 7).substr(0, c.text.size()), c.text);
    EXPECT_EQ(TextRow(3, 7).substr(c.text.size()), std::string(40 - c.text.size(), ' '));
  }
  // The page read from the decoder last (image 0) stays untouched.
  EXPECT_EQ(work_[0], PageImage{});
}

TEST_F(PrintingTest, DecoderOnLpt1) {
  struct Case {
    bool lpt, port;
    uint16_t base, sda_out, sda_in, scl_out;
    bool on_lpt1;
  };
  const Case cases[] = {
      {true, false, 0x378, 0, 0, 0, true},
      {true, false, 0x278, 0, 0, 0, false},
      {false, false, 0x378, 0, 0, 0, false},  // an ELV or QZ card at 0x378 is no printer
      {false, true, 0x300, 0x300, 0x378, 0x300, true},
      {false, true, 0x300, 0x300, 0x301, 0x378, true},
      {false, true, 0x378, 0x300, 0x301, 0x300, false},
  };
  for (const Case& c : cases) {
    Settings& s = program_.settings;
    s.InterfaceLpt = c.lpt;
    s.InterfacePort = c.port;
    s.InterfaceElv = !c.lpt && !c.port;
    s.BasePort = c.base;
    s.SdaOutLine.port = c.sda_out;
    s.SdaInLine.port = c.sda_in;
    s.SclOutLine.port = c.scl_out;
    EXPECT_EQ(DecoderOnLpt1(program_), c.on_lpt1) << c.base << " " << c.sda_in;
  }
}

TEST_F(PrintingTest, PrinterReadyReadsTheStatusOfLpt1) {
  machine_.PokeWord(0x40, 0x08, 0x378);
  struct Case {
    uint8_t status;
    bool ready;
  };
  const Case cases[] = {
      {0xDF, true}, {0xC8, true}, {0x5F, false}, {0x9F, false}, {0xFF, false}, {0xD7, false},
  };
  for (const Case& c : cases) {
    machine_.printer().set_status(c.status);
    EXPECT_EQ(PrinterReady(program_), c.ready) << int(c.status);
  }
}

}  // namespace
}  // namespace miralux
