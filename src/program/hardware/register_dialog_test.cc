#include "program/hardware/register_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/decoder_board.h"
#include "broadcast/packet_format.h"
#include "program/acquisition/acquisition_init.h"
#include "program/hardware/decoder.h"
#include "program/hardware/hardware_test_support.h"
#include "program/hardware/line_driver.h"
#include "program/hardware/register_dialog_parts.h"
#include "program/ui/texts.h"
#include "program/ui/ui_test_support.h"

namespace miralux {
namespace {

using namespace testing::keys;

// Page 150 with its transmission number in rows 1 and 2, then ten filler
// pages of magazine 2, so that page 150 comes about three times a second.
class CountingService : public broadcast::PacketSource {
 public:
  bool Next(broadcast::Packet& packet) override {
    const int filler = (step_ - 3) / 24, row = (step_ - 3) % 24;
    if (step_ == 0) {
      ++transmission_;
      Header(packet, 1, 0x50);
    } else if (step_ <= 2) {
      char text[24];
      std::snprintf(text, sizeof text, "TRANSMISSION %04d", transmission_ % 10000);
      broadcast::BuildRow(packet, 1, step_, text);
    } else if (row == 0) {
      Header(packet, 2, filler);
    } else {
      broadcast::BuildRow(packet, 2, row, "FILLER");
    }
    step_ = (step_ + 1) % (3 + 10 * 24);
    return true;
  }
  bool Rewind() override { return true; }

 private:
  static void Header(broadcast::Packet& packet, int magazine, int page) {
    broadcast::PageHeader header;
    header.magazine = magazine;
    header.page = page;
    header.control = broadcast::kMagazineSerial | broadcast::kErasePage;
    broadcast::BuildHeader(packet, header, "        TESTTV          12:00:00");
  }
  int step_ = 0;
  int transmission_ = 0;
};

// The transmission number of page 150 in a page image, when rows 1 and 2
// agree (a copy in progress has row 1 done before row 2 starts).
std::optional<int> TransmissionIn(const PageImage& image) {
  std::string rows[2];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 17; ++c) rows[r] += static_cast<char>(image[(r + 1) * 40 + c] & 0x7F);
  if (rows[0] != rows[1] || rows[0].substr(0, 13) != "TRANSMISSION ") return std::nullopt;
  return std::stoi(rows[0].substr(13));
}

// The dialog at (44, 5) on a program with a decoder: either the emulated
// board receiving CountingService, or a scripted I2C device on LPT2. Keys
// come from the UiFixture script when the dialog waits; `PressWhen` keys
// come from the machine while the dialog is busy (the page request test
// reads the keyboard without waiting). The key waits do not run the
// acquisition poll here, so nothing but the dialog uses the page memories;
// the page request test runs the poll itself.
class RegisterDialogTest : public testing::UiFixture, public pc::Host {
 protected:
  RegisterDialogTest() {
    LoadTextResources(p());
    m().SetHost(this);
  }
  ~RegisterDialogTest() override { m().SetHost(nullptr); }

  void AttachBoard() {
    board_ = std::make_unique<board::DecoderBoard>(m(), board::BoardPlacement{});
    board_->transmitter().Tune(std::make_unique<CountingService>(), true, m().NowMicros());
    ASSERT_TRUE(AcquisitionInit(p(), true));
  }
  void AttachScriptedDevice(uint8_t answer_address, uint8_t read_value = 0xFF) {
    device_ = std::make_unique<ScriptedDevice>(m(), 0x278);
    device_->answer_address = answer_address;
    device_->read_value = read_value;
    p().settings.BasePort = 0x278;
    BindInterface(p());
    images_.fill({});
    p().acquisition.WorkImages = PageStore(images_.data(), 4);
  }

  void Run() {
    try {
      RegisterDialog(p(), 44, 5);
    } catch (const pc::Terminated&) {
      FAIL() << "the dialog did not come back within the time limit";
    }
    EXPECT_TRUE(script_done());
  }

  void PressWhen(std::function<bool()> condition, uint16_t key) {
    press_when_.push_back({std::move(condition), key});
  }

  void Service(pc::Machine& machine) override {
    if (watch_) watch_();
    if (!press_when_.empty() && machine.KeysBuffered() == 0 && press_when_.front().first()) {
      machine.PushKeyWord(press_when_.front().second);
      press_when_.erase(press_when_.begin());
    }
    if (machine.NowMicros() > 120'000'000) machine.Terminate(99);
  }

  std::string Screen() {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += Row(row) + "\n";
    return text;
  }
  bool Shows(const std::string& text) { return Screen().find(text) != std::string::npos; }
  // A line of a sub-dialog menu: the menus stand at column 44, their lines
  // from column 45 on; row 13 is the first line.
  std::string SubLine(int n, int width) { return Cells(45, 12 + n, width); }

  std::unique_ptr<board::DecoderBoard> board_;
  std::unique_ptr<ScriptedDevice> device_;
  std::array<PageImage, 4> images_{};
  std::function<void()> watch_;
  std::vector<std::pair<std::function<bool()>, uint16_t>> press_when_;
};

TEST_F(RegisterDialogTest, BitLinesFlipTheWorkingByteAndOnlyTheWriteLineSendsIt) {
  AttachBoard();
  const board::Registers& chip = board_->chip().registers();
  // Register 0 from 0: bits 0 and 7, then the write line.
  Type({Char('0'), kEnter});
  for (int i = 0; i < 7; ++i) Type({kDown});
  Type({kEnter});
  Then([&] {
    EXPECT_EQ(SubLine(1, 30), " Bit 0  status read       on  ");
    EXPECT_EQ(SubLine(8, 30), " Bit 7                    on  ");
    EXPECT_EQ(chip[0], 0x00) << "a bit line must not write";
  });
  Type({kDown, kEnter});
  Then([&] {
    EXPECT_EQ(chip[0], 0x81);
    EXPECT_EQ(p().hardware.RegisterShadow[0], 0x81);
  });
  // Register 0 again: starts from the shadow; a flip then Esc sends nothing.
  Type({Char('0')});
  Then([&] { EXPECT_EQ(SubLine(1, 30), " Bit 0  status read       on  "); });
  Type({kDown, kEnter, kEsc});
  // Register 7: bit 5 reveals, and concealed text follows it.
  Type({Char('7'), kDown, kDown, kDown, kDown, kDown, kEnter, kDown, kDown, kDown, kEnter});
  Then([&] {
    EXPECT_EQ(chip[0], 0x81);
    EXPECT_EQ(p().hardware.RegisterShadow[0], 0x81);
    EXPECT_EQ(chip[7], 0x20);
    EXPECT_FALSE(p().display.ConcealActive);
  });
  Type({kEsc});
  Run();
}

TEST_F(RegisterDialogTest, FailedTransfersShowTheirErrors) {
  AttachScriptedDevice(0x40);  // nothing answers 0x22
  // Register 1, bit 0, write: error 14, the shadow holds the new value.
  Type({Char('1'), kEnter});
  for (int i = 0; i < 8; ++i) Type({kDown});
  Type({kEnter});
  Then([&] {
    EXPECT_TRUE(Shows("Register write failed"));
    EXPECT_EQ(p().hardware.RegisterShadow[1], 0x01);
  });
  Type({kEnter});
  // Register 4 without reading: error 14 as well.
  Type({Char('4'), kDown, kEnter, kDown, kEnter});
  Then([&] { EXPECT_TRUE(Shows("Register write failed")); });
  Type({kEnter});
  // Status display: error 16, no status window.
  Type({Char('S')});
  Then([&] {
    EXPECT_TRUE(Shows("Status read failed"));
    EXPECT_FALSE(Shows("Field counter"));
  });
  Type({kEnter});
  // Memory listing: error 15 and read status 2 for the page memory.
  Type({Char('8'), kEnter, Char('3'), kEnter});
  for (int i = 0; i < 6; ++i) Type({kDown});
  Type({kEnter});
  Then([&] {
    EXPECT_TRUE(Shows("Page memory read failed"));
    EXPECT_FALSE(Shows(" Page memory bytes "));
    EXPECT_EQ(p().hardware.PageMemoryReadStatus[3], 2);
  });
  Type({kEnter, kEsc, kEsc});
  Run();
}

TEST_F(RegisterDialogTest, StatusDisplayShowsTheBitsAndTheFieldCounter) {
  struct Case {
    uint8_t status;
    const char* rows[4];
  };
  const Case cases[] = {
      {0x85,
       {"Video signal         on", "Teletext             off", "Field counter           1",
        "Bit 7                on"}},
      {0x7A,
       {"Video signal         off", "Teletext             on", "Field counter          30",
        "Bit 7                off"}},
  };
  for (const Case& c : cases) {
    AttachScriptedDevice(0x22, c.status);
    Type({Char('S')});
    Then([&] {
      EXPECT_TRUE(Shows("Register 12"));
      for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Cells(45, 19 + row, static_cast<int>(std::string(c.rows[row]).size())),
                  c.rows[row])
            << "status " << int{c.status} << " row " << row + 1;
    });
    Type({kEnter, kEsc});
    Run();
  }
}

// Page 150 in page memory 1, which takes part in the background scan: the
// test takes it out of the scan while it waits and puts it back after.
class PageRequestTest : public RegisterDialogTest {
 protected:
  void SetUp() override {
    AttachBoard();
    for (int m = 0; m < kAcquisitionMemories; ++m) p().acquisition.records[m].scanEnabled = m == 1;
    p().driver.CurrentPage = "123";
    // Transmissions read into work image 0 while the request runs, and what
    // the scan flag of page memory 1 was meanwhile.
    watch_ = [this] {
      if (!Shows("Fetching page 150")) return;
      fetching_seen_ = true;
      scan_while_fetching_ |= p().acquisition.records[1].scanEnabled;
      covered_while_fetching_ &= p().display.PageCovered;
      if (auto n = TransmissionIn(p().acquisition.WorkImages[0])) read_.insert(*n);
    };
  }
  // Register 2 with page memory 1, page 150 and the mark as given; the
  // execute line is highlighted.
  void TypeRequest(bool mark) {
    Type({Char('2'), kEnter, Char('1'), kEnter, kDown, kEnter});
    TypeText("150");
    Type({kEnter, kDown, kDown});
    if (mark) Type({kEnter});
    Type({kDown, kDown});
  }
  void ExpectStateAsBefore() {
    EXPECT_EQ(p().driver.CurrentPage, "123");
    EXPECT_TRUE(p().acquisition.records[1].scanEnabled);
    EXPECT_FALSE(p().acquisition.records[0].scanEnabled);
    EXPECT_FALSE(Shows("Fetching page"));
  }

  std::set<int> read_;
  bool fetching_seen_ = false;
  bool scan_while_fetching_ = false;
  bool covered_while_fetching_ = true;
};

TEST_F(PageRequestTest, MarkedRequestEndsAfterOneArrival) {
  TypeRequest(true);
  Then([&] { EXPECT_EQ(SubLine(4, 27), " Every transmission    off "); });
  Type({kEnter});
  // Back in the sub-dialog without a key: the test ended by itself.
  Then([&] {
    EXPECT_TRUE(fetching_seen_);
    EXPECT_EQ(read_.size(), 1u);
    ExpectStateAsBefore();
    EXPECT_TRUE(Shows("Register  2"));
    EXPECT_EQ(p().hardware.RegisterShadow[2], 1);
  });
  Type({kEsc});
  // Opened again, the sub-dialog starts with the page memory of the last
  // test; then the entry is 0 until the next execute.
  Type({Char('2')});
  Then([&] { EXPECT_EQ(SubLine(1, 27), " Page memory              1"); });
  Type({kEsc, kEsc});
  Run();
  EXPECT_FALSE(scan_while_fetching_);
  EXPECT_TRUE(covered_while_fetching_);
  EXPECT_FALSE(p().display.PageCovered);
  EXPECT_EQ(p().hardware.RegisterShadow[2], 0);
  ExpectStateAsBefore();
}

TEST_F(PageRequestTest, UnmarkedRequestShowsArrivalsUntilEsc) {
  TypeRequest(false);
  Then([&] { EXPECT_EQ(SubLine(4, 27), " Every transmission    on  "); });
  Type({kEnter});
  PressWhen([&] { return read_.size() >= 3; }, kEsc);
  Then([&] {
    EXPECT_GE(read_.size(), 3u);
    EXPECT_TRUE(press_when_.empty()) << "the Esc was for the running test";
    ExpectStateAsBefore();
    EXPECT_TRUE(Shows("Register  2"));
  });
  Type({kEsc, kEsc});
  Run();
  EXPECT_FALSE(scan_while_fetching_);
  EXPECT_TRUE(covered_while_fetching_);
  ExpectStateAsBefore();
  EXPECT_FALSE(p().display.PageCovered);
}

TEST_F(RegisterDialogTest, SubcodeEntryChecksTheFirstCharacter) {
  AttachScriptedDevice(0x22);
  struct Case {
    const char* typed;
    const char* shown;  // the subcode afterwards
    bool refused;
  };
  const Case cases[] = {
      {"5000", "****", true},  {"3A0F", "3A0F", false}, {"*12F", "*12F", false},
      {"0*9B", "0*9B", false}, {"4", "****", true},
  };
  for (const Case& c : cases) {
    Type({Char('2'), kDown, kDown, kEnter, kCtrlY});
    TypeText(c.typed);
    Type({kEnter});
    Then([&] { EXPECT_EQ(Shows("Invalid input"), c.refused) << c.typed; });
    if (c.refused) Type({kEnter});
    Then([&] { EXPECT_EQ(SubLine(3, 27), std::string(" Subcode               ") + c.shown); });
    Type({kEsc, kEsc});
    Run();
  }
}

TEST_F(RegisterDialogTest, MemoryReadListsEightBytesALineWithTheirPositions) {
  AttachBoard();
  // Bytes from row 23 column 36 on: the chip goes on in row 24.
  ASSERT_TRUE(DecoderWriteText(p(), 6, 23, 36, "ABCD"));
  ASSERT_TRUE(DecoderWriteText(p(), 6, 24, 0, "EFGHIJKL"));
  p().acquisition.WorkImages[1].fill(0xEE);
  Type({Char('8'), kEnter, Char('6'), kEnter, kDown, kDown, kEnter});
  TypeText("23");
  Type({kEnter, kDown, kEnter});
  TypeText("36");
  Type({kEnter, kDown, kDown, kEnter});
  TypeText("12");
  Type({kEnter});
  Then([&] {
    EXPECT_EQ(SubLine(1, 27), " Page memory              6");
    EXPECT_EQ(SubLine(3, 27), " Row                     23");
    EXPECT_EQ(SubLine(4, 27), " Column                  36");
    EXPECT_EQ(SubLine(6, 27), " Byte count              12");
  });
  Type({kDown, kEnter});
  Then([&] {
    EXPECT_TRUE(Shows(" Page memory bytes "));
    EXPECT_EQ(Cells(45, 14, 31), "23,36: 41 42 43 44 45 46 47 48 ");
    // Four bytes read and four left from before in the work image.
    EXPECT_EQ(Cells(45, 15, 31), " 0, 4: 49 4A 4B 4C EE EE EE EE ");
    EXPECT_EQ(CharAt(44, 16), 0xC8) << "two lines: the bottom frame follows";
  });
  Type({kEnter, kEsc, kEsc});
  Run();
  EXPECT_EQ(p().hardware.RegisterShadow[8], 6);
  EXPECT_EQ(p().hardware.RegisterShadow[9], 23);
  EXPECT_EQ(p().hardware.RegisterShadow[10], 36);
}

TEST_F(RegisterDialogTest, TextWriteTranslatesGermanLetters) {
  AttachBoard();
  ASSERT_TRUE(DecoderWriteText(p(), 6, 2, 0, std::string(40, 'Z')));
  // Page memory 6, row 2, column 5; write on; then the text.
  Type({Char('8'), kEnter, Char('6'), kEnter, kDown, kDown, kEnter});
  TypeText("2");
  Type({kEnter, kDown, kEnter});
  TypeText("5");
  Type({kEnter, kDown, kEnter, kDown, kEnter});
  Then([&] { EXPECT_TRUE(Shows("No count while writing")); });
  Type({kEnter, kDown, kEnter});
  TypeText("\x8E\x84\x9A\x81\x99\x94\xE1\xF8x");
  Type({kEnter, kEsc, kEsc});
  Run();
  const board::MemoryRow& row = board_->chip().memory(6)[2];
  EXPECT_EQ(std::string(row.begin() + 5, row.begin() + 14), "[{]}\\|~`x");
  // The field's trailing blanks go too, up to its 30 characters.
  EXPECT_EQ(std::string(row.begin() + 14, row.begin() + 35), std::string(21, ' '));
  EXPECT_EQ(std::string(row.begin(), row.begin() + 5), "ZZZZZ");
  EXPECT_EQ(row[35], 'Z');
}

TEST_F(RegisterDialogTest, EntriesOutOfRangeAreRefused) {
  AttachScriptedDevice(0x22);
  struct Case {
    int line;
    const char* typed;
    bool refused;
  };
  const Case cases[] = {{3, "25", false}, {3, "26", true}, {4, "39", false}, {4, "40", true},
                        {6, "80", false}, {6, "0", true},  {6, "81", true}};
  for (const Case& c : cases) {
    Type({Char('8')});
    for (int i = 1; i < c.line; ++i) Type({kDown});
    Type({kEnter, kCtrlY});
    TypeText(c.typed);
    Type({kEnter});
    Then([&] { EXPECT_EQ(Shows("Invalid input"), c.refused) << c.line << " " << c.typed; });
    if (c.refused) Type({kEnter});
    Then([&] {
      const std::string line = SubLine(c.line, 27);
      const std::string expected = c.refused ? (c.line == 6 ? "8" : "0") : c.typed;
      EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << line;
    });
    Type({kEsc, kEsc});
    Run();
  }
}

TEST_F(RegisterDialogTest, Register4NamesThePageMemoryShownAndReadsItOnRequest) {
  AttachBoard();
  ASSERT_TRUE(DecoderWriteText(p(), 6, 1, 0, "PAGE SIX"));
  ASSERT_TRUE(DecoderWriteText(p(), 5, 1, 0, "PAGE FIVE"));
  const auto row1 = [&] {
    const PageImage& image = p().acquisition.WorkImages[0];
    return std::string(image.begin() + 40, image.begin() + 49);
  };
  // Page memory 6 with read on; then page memory 5 with read off.
  Type({Char('4'), kEnter, Char('6'), kEnter, kDown, kDown, kEnter});
  Then([&] {
    EXPECT_EQ(board_->chip().registers()[4], 6);
    EXPECT_EQ(row1(), "PAGE SIX ");
    // Drawn at once beside the dialog, not left for later.
    EXPECT_FALSE(p().display.RenderPending);
    EXPECT_EQ(Cells(1, 2, 9), "PAGE SIX ");
  });
  Type({Char('4')});
  Then([&] { EXPECT_EQ(Cells(45, 16, 25), " Page memory shown      6"); });
  Type({kEnter, Char('5'), kEnter, kDown, kEnter, kDown, kEnter});
  Then([&] {
    EXPECT_EQ(board_->chip().registers()[4], 5);
    EXPECT_EQ(p().hardware.RegisterShadow[4], 5);
    EXPECT_EQ(row1(), "PAGE SIX ");
  });
  Type({kEsc});
  Run();
}

// Answers everything except a read that follows the pointer to row 0: the
// copy of an arrived page fails after its arrival was seen.
class PageCopyFails : public ScriptedDevice {
 public:
  using ScriptedDevice::ScriptedDevice;
  bool Select(uint8_t address) override {
    const bool ok = ScriptedDevice::Select(address);
    if (address != 0x23 || log.size() < 2) return ok;
    const std::vector<uint8_t>& previous = log[log.size() - 2].bytes;
    return ok && !(previous.size() == 4 && previous[0] == 8 && previous[2] == 0);
  }
};

TEST_F(RegisterDialogTest, FailedCopyOfAnArrivalEndsThePageRequestTestWithItsMessage) {
  device_ = std::make_unique<PageCopyFails>(m(), 0x278);
  device_->read_value = 0x00;  // every control row reads as a fresh arrival
  // A status of 0 is no signal; the alarm would take the keys.
  p().settings.AlarmEnabled = false;
  p().settings.BasePort = 0x278;
  BindInterface(p());
  p().acquisition.WorkImages = PageStore(images_.data(), 4);
  Type({Char('2'), kEnter, Char('5'), kEnter});
  for (int i = 0; i < 5; ++i) Type({kDown});
  Type({kEnter});
  Then([&] {
    EXPECT_TRUE(Shows("Decoder does not answer"));
    EXPECT_EQ(p().hardware.PageMemoryReadStatus[5], 2);
  });
  Type({kEnter});
  // The message closed the test; the sub-dialog waits for the next one.
  Then([&] {
    EXPECT_FALSE(Shows("Fetching page"));
    EXPECT_TRUE(Shows("Register  2"));
  });
  Type({kEsc, kEsc});
  Run();
}

TEST(RegisterListingTest, LineLabelsWrapWithinTheAreaTheReadStartedIn) {
  struct Case {
    uint8_t row, column;
    int line;
    const char* label;
  };
  const Case cases[] = {
      {23, 36, 0, "23,36: "}, {23, 36, 1, " 0, 4: "}, {5, 0, 9, " 6,32: "},  {24, 36, 1, " 0, 4: "},
      {25, 39, 1, " 0, 7: "}, {24, 0, 4, "24,32: "},  {0, 39, 9, " 2,31: "},
  };
  std::array<uint8_t, 80> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  for (const Case& c : cases) {
    const std::string line = register_dialog::ListingLine(c.row, c.column, c.line, bytes.data());
    EXPECT_EQ(line.substr(0, 7), c.label) << int{c.row} << "," << int{c.column} << " " << c.line;
    ASSERT_EQ(line.size(), 31u);
    EXPECT_EQ(line.substr(7, 6),
              HexByteText(bytes[8 * c.line]) + " " + HexByteText(bytes[8 * c.line + 1]) + " ");
  }
}

}  // namespace
}  // namespace miralux
