/*
 * Tests the decoder functions against a simulated board, an empty machine and a scripted I2C
 * device that logs raw transfers. Tests on a fitted board run DecoderInit before using the chip,
 * then compare its registers, the shadow and the copied images. Tests that compare exact bytes
 * bind the interface by hand, which keeps the start-up traffic out of the log. Broadcast tests
 * tune the board to a packet source and poll until a limit on the machine's own clock.
 */
#include "program/hardware/decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/test_signal.h"
#include "broadcast/demo_service.h"
#include "program/hardware/hardware_test_support.h"
#include "program/hardware/i2c_bus.h"
#include "program/hardware/line_driver.h"

namespace miralux {
namespace {

namespace ts = board::test_signal;

// Packets from memory, sent over and over.
class LoopSource : public broadcast::PacketSource {
 public:
  // `packets` must not be empty: Next reads an element unconditionally and takes the index modulo
  // the size.
  explicit LoopSource(std::vector<broadcast::Packet> packets) : packets_(std::move(packets)) {}
  bool Next(broadcast::Packet& packet) override {
    packet = packets_[next_];
    next_ = (next_ + 1) % packets_.size();
    return true;
  }
  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  std::vector<broadcast::Packet> packets_;
  size_t next_ = 0;
};

std::string Text(const uint8_t* bytes, int count) {
  std::string s;
  // Bit 7 holds the parity in teletext characters; without it the bytes compare as plain ASCII.
  for (int i = 0; i < count; ++i) s += static_cast<char>(bytes[i] & 0x7F);
  return s;
}

TEST(DecoderInitTest, FindsTheBoardOnItsPrinterPort) {
  struct Case {
    const char* board;
    uint16_t base;
  };
  for (const Case& tc : {Case{"lpt1", 0x378}, Case{"lpt2", 0x278}, Case{"lpt3", 0x3B0}}) {
    SCOPED_TRACE(tc.board);
    BoardRig rig(tc.board);
    Program& p = rig.program;
    p.settings.BasePort = 0x300;  // a stored value is not used for LPT
    // Starts as false so that the check below shows DecoderInit setting it.
    p.display.ConcealActive = false;
    ASSERT_TRUE(DecoderInit(p));
    EXPECT_EQ(p.settings.BasePort, tc.base);
    const auto& chip = rig.board.chip().registers();
    EXPECT_EQ(chip[1], 0x44);
    EXPECT_EQ(chip[5], 0x0A);
    EXPECT_EQ(chip[6], 0x0A);
    EXPECT_EQ(chip[7], 0x00);
    EXPECT_EQ(chip[0] & 1, 0) << "status reads switched off again";
    EXPECT_EQ(p.hardware.RegisterShadow[1], 0x44);
    EXPECT_TRUE(p.display.ConcealActive);
    // DecoderInit writes PageStatus just to report a failed clear, as 2, so the 4 must date from
    // before the call.
    EXPECT_EQ(p.driver.PageStatus, 4) << "untouched when all went well";
  }
}

TEST(DecoderInitTest, RegisterOneFollowsTheSetting) {
  BoardRig rig("lpt2");
  rig.program.settings.Register1Bit6Off = true;
  ASSERT_TRUE(DecoderInit(rig.program));
  // The usual 0x44 without bit 6 is 0x04.
  EXPECT_EQ(rig.board.chip().registers()[1], 0x04);
}

TEST(DecoderInitTest, NoDecoderOnThePrinterPorts) {
  BoardRig rig("none");
  Program& p = rig.program;
  EXPECT_FALSE(DecoderInit(p));
  // No port gives a status other than 0x00 or 0xFF, so the search runs through the table and
  // leaves its last entry in the settings.
  EXPECT_EQ(p.settings.BasePort, 0x3B0) << "the last address tried";
  EXPECT_TRUE(p.display.ConcealActive);
}

TEST(DecoderInitTest, MissingDecoderStillGetsEveryRegisterWrite) {
  // On an ELV address with no card every write goes unanswered.
  BoardRig rig("none");
  Program& p = rig.program;
  p.settings.InterfaceLpt = false;
  p.settings.InterfaceElv = true;
  // 0x77 is neither a value DecoderInit writes nor one it falls back to, so an entry still holding
  // it was not touched.
  p.hardware.RegisterShadow.fill(0x77);
  EXPECT_FALSE(DecoderInit(p));
  EXPECT_EQ(p.driver.PageStatus, 2) << "the memory clears failed too";
  const auto& shadow = p.hardware.RegisterShadow;
  EXPECT_EQ(shadow[0], 0x00);
  // Register 1 is the one entry in the list whose fallback is not 0; it keeps bit 2.
  EXPECT_EQ(shadow[1], 0x04);
  EXPECT_EQ(shadow[4], 0x00);
  EXPECT_EQ(shadow[5], 0x00);
  EXPECT_EQ(shadow[6], 0x00);
  EXPECT_EQ(shadow[7], 0x00);
  // Memory 7 gives 7 | 0x08 = 0x0F. Unlike the registers above, a failed clear does not put the
  // shadow back.
  EXPECT_EQ(shadow[8], 0x0F) << "the last memory clear";
  EXPECT_EQ(shadow[2], 0x77) << "registers not in the list are left alone";
  EXPECT_TRUE(p.display.ConcealActive);
}

TEST(DecoderInitTest, DeviceAnsweringFFIsNoDecoder) {
  pc::Machine machine{pc::MachineConfig{}};
  ScriptedDevice device(machine, 0x378);
  device.read_value = 0xFF;
  Program p(machine);
  EXPECT_FALSE(DecoderInit(p));
  // The device at 0x378 did answer, but 0xFF is not accepted, so the search went on to the end of
  // the table.
  EXPECT_EQ(p.settings.BasePort, 0x3B0);
  // It was asked for its status (pointer 11, then one read) and said 0xFF.
  bool asked = false;
  for (const auto& t : device.log) asked |= t.address == 0x23 && t.reads == 1;
  EXPECT_TRUE(asked);
}

TEST(DecoderInitTest, InterfaceMustMatchTheBoard) {
  struct Case {
    const char* board;
    const char* settings_from;  // the board the setup was made for
    bool found;
  };
  // The failing rows pair different interface kinds or, with elv:2E0 and elv:300, one kind at two
  // addresses. The matching rows show that the same boards are found with their own settings.
  const Case cases[] = {
      {"elv:300", "lpt2", false},
      {"lpt2", "elv:300", false},
      {"qz:300", "elv:300", false},
      {"elv:300", "qz:300", false},
      {"elv:2E0", "elv:300", false},
      {"port", "elv:300", false},
      {"elv:300", "elv:300", true},
      {"qz:2E0", "qz:2E0", true},
      {"port", "port", true},
      {"port:~2F0/80,2F0/01,2F1/08", "port:~2F0/80,2F0/01,2F1/08", true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.board) + " with setup for " + tc.settings_from);
    BoardRig rig(tc.board);
    MatchSettings(rig.program.settings, ParseSpec(tc.settings_from));
    const bool found = DecoderInit(rig.program);
    EXPECT_EQ(found, tc.found);
    // An empty printer port reads 0xFF, which looks like acknowledges: only
    // the other interfaces see their register writes fail.
    if (!rig.program.settings.InterfaceLpt) {
      EXPECT_EQ(rig.program.driver.PageStatus == 2, !tc.found);
    }
    if (tc.found) {
      // Looks at the chip itself, so a result of true has to rest on a register write that really
      // arrived.
      EXPECT_EQ(rig.board.chip().registers()[5], 0x0A);
    }
    if (rig.program.settings.InterfaceElv) {
      // DecoderInit starts this byte at 0x0F; bits 2 and 3 must still be set after the transfers,
      // whether the board was found or not.
      EXPECT_EQ(rig.program.hardware.ElvOutputByte & 0x0C, 0x0C);
    }
  }
}

// The bytes a request puts on the bus, read back from a scripted device.
TEST(DecoderRequestPageTest, RequestBytes) {
  struct Case {
    uint8_t memory;
    std::string page, subcode;
    std::vector<uint8_t> request;
  };
  std::string marked_any = "***";
  // This gives 0xAA, which RequestDigit would not recognise as a wildcard unless bit 7 is removed
  // first.
  marked_any += static_cast<char>('*' | 0x80);
  std::string marked_0012 = "001";
  marked_0012 += static_cast<char>('2' | 0x80);
  // The first request byte joins magazine and capture flag. Page 100 gives 0x11, plus 0x08 when
  // unmarked, so 0x19. Magazine 8 is reduced to 0x10, which becomes 0x18 unmarked and stays 0x10
  // marked. A wildcard magazine leaves just the 0x08. "3a5" shows that lower-case hex digits are
  // accepted.
  const Case cases[] = {
      {0, "100", "****", {0x19, 0x10, 0x10, 0, 0, 0, 0}},
      {1, "8FF", "****", {0x18, 0x1F, 0x1F, 0, 0, 0, 0}},
      {1, "***", "****", {0x08, 0, 0, 0, 0, 0, 0}},
      {0, "1F*", "****", {0x19, 0x1F, 0x00, 0, 0, 0, 0}},
      {2, "100", marked_any, {0x11, 0x10, 0x10, 0, 0, 0, 0}},
      {3, "3a5", "0012", {0x1B, 0x1A, 0x15, 0x10, 0x10, 0x11, 0x12}},
      {7, "888", marked_0012, {0x10, 0x18, 0x18, 0x10, 0x10, 0x11, 0x12}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.page + "/" + std::to_string(tc.memory));
    pc::Machine machine{pc::MachineConfig{}};
    ScriptedDevice device(machine, 0x278);
    Program p(machine);
    p.settings.BasePort = 0x278;
    // DecoderInit is left out because its register writes and memory clears would fill the log;
    // the request and its marker must be the two entries.
    BindInterface(p);
    I2cStop(p);
    DecoderRequestPage(p, tc.memory, tc.page, tc.subcode);
    ASSERT_EQ(device.log.size(), 2u);
    // Register 2 comes first, then the memory in the upper four bits: memory 7 gives 0x70.
    std::vector<uint8_t> expected = {2, uint8_t(tc.memory * 16)};
    expected.insert(expected.end(), tc.request.begin(), tc.request.end());
    EXPECT_EQ(device.log[0].bytes, expected);
    // The marker goes through the memory pointer: register 8, memory, row 0, column 1, then the
    // text. For memory 3 that is "M3 3a5", with the page as the caller spelled it.
    std::vector<uint8_t> marker = {8, tc.memory, 0, 1, 'M', uint8_t('0' + tc.memory), ' '};
    marker.insert(marker.end(), tc.page.begin(), tc.page.end());
    EXPECT_EQ(device.log[1].bytes, marker);
  }
}

TEST(DecoderRequestPageTest, FailedRequestWritesNoMarker) {
  pc::Machine machine{pc::MachineConfig{}};
  ScriptedDevice device(machine, 0x278);
  // The refused byte lies within the nine-byte request, so the transfer breaks off and the marker
  // must not follow.
  device.refuse_byte = 5;
  Program p(machine);
  p.settings.BasePort = 0x278;
  BindInterface(p);
  I2cStop(p);
  DecoderRequestPage(p, 0, "100", "****");
  EXPECT_EQ(device.log.size(), 1u);
  DecoderRequestPage(p, 0, "10", "****");  // malformed: nothing sent
  DecoderRequestPage(p, 0, "100", "***");
  EXPECT_EQ(device.log.size(), 1u);
}

// A small broadcast: pages 100 and 101 in magazine 1, then ten pages of
// magazine 2; 288 packets, so page 100 comes every 0.36 s.
std::vector<broadcast::Packet> SmallService() {
  std::vector<broadcast::Packet> packets;
  std::vector<int> pages = {0x100, 0x101};
  // `i` stays below 10, so the numbers run from 0x200 to 0x209 without a hexadecimal digit.
  for (int i = 0; i < 10; ++i) pages.push_back(0x200 + i);
  for (int page : pages) {
    char label[8];
    std::snprintf(label, sizeof label, "%X", page);
    packets.push_back(ts::Header(page, 0, {.c4_erase = true, .national = 4},
                                 std::string("MIRALUX ") + label + "                12:00:00"));
    // With the header this makes 24 packets a page, and 12 pages make the 288.
    for (int row = 1; row <= 23; ++row) {
      packets.push_back(
          ts::Row(page >> 8, row, std::string("page ") + label + " row " + std::to_string(row)));
    }
  }
  return packets;
}

TEST(DecoderPageArrivedTest, PageArrivesOnceAndAgainWithTheNextTransmission) {
  BoardRig rig("lpt2");
  Program& p = rig.program;
  ASSERT_TRUE(DecoderInit(p));
  rig.board.transmitter().Tune(std::make_unique<LoopSource>(SmallService()), true,
                               rig.machine.NowMicros());
  DecoderRequestPage(p, 0, "100", "****");
  EXPECT_FALSE(DecoderPageArrived(p, 0)) << "a fresh request has nothing yet";

  std::vector<uint64_t> arrivals;
  const uint64_t end = rig.machine.NowMicros() + 3'000'000;
  while (rig.machine.NowMicros() < end) {
    if (DecoderPageArrived(p, 0)) {
      arrivals.push_back(rig.machine.NowMicros());
      // The call before has just set both marks in row 25, so an immediate second poll finds them
      // and returns false.
      EXPECT_FALSE(DecoderPageArrived(p, 0)) << "reported once";
      DecoderReadPage(p, 0);
      ASSERT_EQ(p.hardware.PageMemoryReadStatus[0], 0);
      const PageImage& image = rig.images[0];
      // The broadcast header text starts at column 8, so the search marker in columns 1 to 6
      // survives the arrival.
      EXPECT_EQ(Text(image.data() + 1, 6), "M0 100");
      EXPECT_EQ(Text(image.data() + 8, 11), "MIRALUX 100");
      // Row 23 starts at 23 * 40 = 920; the sixteenth character is the blank after the text.
      EXPECT_EQ(Text(image.data() + 23 * 40, 16), "page 100 row 23 ");
      // Units, tens, S1..S4 (C4 in S2's byte), control bits, magazine; the
      // program's marks already set again by DecoderPageArrived.
      const std::vector<uint8_t> row25(image.begin() + 1000, image.end());
      // Row 25 starts at 25 * 40 = 1000. Its ninth byte is magazine 1 with 0x10 added, its tenth
      // the 0x20 written in the same call.
      EXPECT_EQ(row25, (std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0, 8, 0x11, 0x20}));
    }
    rig.machine.Delay(5);
  }
  // One arrival per transmission: 8 or 9 in three seconds.
  EXPECT_GE(arrivals.size(), 8u);
  // 3 / 0.36 is about 8.3, so eight transmissions fit and a ninth depends on where in the cycle
  // the window opens.
  EXPECT_LE(arrivals.size(), 9u);
}

TEST(DecoderPageArrivedTest, DemoServicePageArrives) {
  BoardRig rig("lpt2");
  Program& p = rig.program;
  ASSERT_TRUE(DecoderInit(p));
  pc::Machine& m = rig.machine;
  rig.board.transmitter().Tune(
      std::make_unique<broadcast::DemoService>(broadcast::DemoStation::kDemo,
                                               [&m] { return m.TimeOfDaySeconds(); }),
      true, m.NowMicros());
  DecoderRequestPage(p, 0, "100", "****");
  // Page 1F0, where TOP teletext keeps its basic table, has a hexadecimal tens digit, so this
  // covers requests beyond decimal page numbers.
  DecoderRequestPage(p, 1, "1F0", "****");
  bool got_100 = false, got_btt = false;
  // Sixty seconds of machine time is the limit, not the expected wait; the loop ends once both
  // pages are in.
  const uint64_t end = m.NowMicros() + 60'000'000;
  while (m.NowMicros() < end && !(got_100 && got_btt)) {
    if (!got_100 && DecoderPageArrived(p, 0)) {
      DecoderReadPage(p, 0);
      // DecoderReadPage copies into image 0 for any memory, so these checks have to come before
      // memory 1 is read below.
      const PageImage& image = rig.images[0];
      EXPECT_EQ(image[1000] & 0x1F, 0);
      EXPECT_EQ(image[1001] & 0x1F, 0);
      // The mask leaves out the 0x10 that DecoderPageArrived has just set, so the magazine
      // remains.
      EXPECT_EQ(image[1008] & 0x0F, 1);
      got_100 = true;
    }
    if (!got_btt && DecoderPageArrived(p, 1)) {
      DecoderReadPage(p, 1);
      const PageImage& image = rig.images[0];
      EXPECT_EQ(image[1000] & 0x1F, 0x0);
      // Units come before tens in row 25: 1F0 is stored as 0, then 0xF.
      EXPECT_EQ(image[1001] & 0x1F, 0xF);
      got_btt = true;
    }
    m.Delay(20);
  }
  EXPECT_TRUE(got_100);
  EXPECT_TRUE(got_btt);
  // The demo clock runs in the display memory's header.
  EXPECT_EQ(DecoderReadClock(p).size(), 8u);
}

TEST(DecoderReadClockTest, ClockText) {
  struct Case {
    std::string row;  // row 0 columns 32..39
    std::string clock;
  };
  std::string with_parity = "12:34:56";
  // Gives some characters a set bit 7, which DecoderReadClock has to mask before it tests for
  // digits.
  for (char& c : with_parity) c = static_cast<char>(ts::OddParity(c));
  // Positions 2 and 5 accept anything and come out as colons. "12:3x:56" fails at the x, and
  // "1:23:456" fails at position 1, where a digit is required.
  const Case cases[] = {
      {"20:15:07", "20:15:07"}, {"12:3x:56", ""},          {"12-34-56", "12:34:56"},
      {"12 34 56", "12:34:56"}, {with_parity, "12:34:56"}, {"        ", ""},
      {"1:23:456", ""},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.row);
    BoardRig rig("lpt2");
    Program& p = rig.program;
    ASSERT_TRUE(DecoderInit(p));
    // Changing the shadow is enough, without a register write, because DecoderReadClock takes the
    // memory number from there.
    p.hardware.RegisterShadow[4] = 5;  // the program reads where R4 points
    ASSERT_TRUE(DecoderWriteText(p, 5, 0, 32, tc.row));
    EXPECT_EQ(DecoderReadClock(p), tc.clock);
  }
  BoardRig none("none");
  EXPECT_EQ(DecoderReadClock(none.program), "");
}

TEST(DecoderCommandsTest, RevealFollowsTheChip) {
  BoardRig rig("lpt2");
  Program& p = rig.program;
  ASSERT_TRUE(DecoderInit(p));
  DecoderToggleReveal(p);
  // The two flags are opposites: bit 0x20 of register 7 turns reveal on, and ConcealActive then
  // becomes false.
  EXPECT_TRUE(rig.board.chip().reveal());
  EXPECT_FALSE(p.display.ConcealActive);
  DecoderToggleReveal(p);
  EXPECT_FALSE(rig.board.chip().reveal());
  EXPECT_TRUE(p.display.ConcealActive);

  BoardRig none("none");
  // Set to true so that a toggle carried out despite the failed write would show as false.
  none.program.display.ConcealActive = true;
  DecoderToggleReveal(none.program);
  EXPECT_EQ(none.program.hardware.RegisterShadow[7], 0x00) << "bit put back";
  EXPECT_TRUE(none.program.display.ConcealActive);
}

TEST(DecoderCommandsTest, StatusRead) {
  BoardRig rig("lpt2");
  Program& p = rig.program;
  ASSERT_TRUE(DecoderInit(p));
  uint8_t status = 0;
  ASSERT_TRUE(DecoderReadStatus(p, status));
  EXPECT_EQ(status, rig.board.chip().Status());
  EXPECT_EQ(p.hardware.RegisterShadow[0] & 1, 0);
  EXPECT_EQ(p.hardware.RegisterShadow[1] & 4, 4) << "bit 2 of R1 stays";

  BoardRig none("none");
  // `status` is assigned after a successful read, so a preset value must survive the failure.
  uint8_t untouched = 0x5A;
  EXPECT_FALSE(DecoderReadStatus(none.program, untouched));
  EXPECT_EQ(untouched, 0x5A);
  EXPECT_EQ(none.program.hardware.RegisterShadow[0] & 1, 0) << "bit 0 cleared again";
  // The write of register 0 fails first, and the function returns before it sets bit 2 in the
  // shadow of register 1.
  EXPECT_EQ(none.program.hardware.RegisterShadow[1] & 4, 0) << "never got that far";
}

TEST(DecoderCommandsTest, ReadPageFailures) {
  BoardRig none("none");
  DecoderReadPage(none.program, 2);
  EXPECT_EQ(none.program.hardware.PageMemoryReadStatus[2], 2);

  BoardRig rig("lpt2");
  ASSERT_TRUE(DecoderInit(rig.program));
  // The board works here, so a status of 2 can come just from the empty store, which has to be
  // noticed before images[0] is used.
  rig.program.acquisition.WorkImages = PageStore();
  DecoderReadPage(rig.program, 2);
  EXPECT_EQ(rig.program.hardware.PageMemoryReadStatus[2], 2) << "no image to copy into";
}

TEST(DecoderCommandsTest, ArgumentsOutOfRangeAreRefused) {
  BoardRig rig("lpt2");
  Program& p = rig.program;
  ASSERT_TRUE(DecoderInit(p));
  // A copy, not a reference, so that it keeps the state from before the refused calls.
  const auto before = p.hardware;
  // Registers run from 0 to 11, so 12 is the first number refused; 255 is the largest the
  // parameter can hold.
  EXPECT_FALSE(DecoderWriteRegister(p, 12));
  EXPECT_FALSE(DecoderWriteRegister(p, 255));
  // Memories run from 0 to 7. The range check comes before the status entry is reset, so no entry
  // may change.
  DecoderReadPage(p, 8);
  EXPECT_EQ(p.hardware.RegisterShadow, before.RegisterShadow);
  EXPECT_EQ(p.hardware.PageMemoryReadStatus, before.PageMemoryReadStatus);
}

TEST(DecoderCommandsTest, WriteTextTakesAtMost255Bytes) {
  pc::Machine machine{pc::MachineConfig{}};
  ScriptedDevice device(machine, 0x278);
  Program p(machine);
  p.settings.BasePort = 0x278;
  BindInterface(p);
  I2cStop(p);
  // The cut is not an error: 300 characters are accepted, and 255 go out after the four pointer
  // bytes.
  ASSERT_TRUE(DecoderWriteText(p, 3, 4, 5, std::string(300, 'x')));
  ASSERT_EQ(device.log.size(), 1u);
  EXPECT_EQ(device.log[0].bytes.size(), 4u + 255u);
  EXPECT_EQ(std::vector<uint8_t>(device.log[0].bytes.begin(), device.log[0].bytes.begin() + 4),
            (std::vector<uint8_t>{8, 3, 4, 5}));
}

}  // namespace
}  // namespace miralux
