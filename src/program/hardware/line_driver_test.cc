/*
 * Checks the I2C line operations by the port traffic they cause, comparing reads and writes in
 * number and order. Fixture builds a machine and a program, claims the ports for a PortLog and
 * binds one variant; Run performs an operation and the test inspects the log. The interface flags
 * must be set before BindInterface, which picks the variant from them. The last two tests use a
 * bare program without a PortLog, for the unbound case and for the delay count.
 */
#include "program/hardware/line_driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace miralux {
namespace {

// A port device that records every access; reads return a value per port.
class PortLog : public pc::PortDevice {
 public:
  // Reads are logged as well as writes, because the QZ operations consist of reads alone: SdaLow
  // is a read of 0x343, SdaHigh one of 0x342.
  struct Access {
    char kind;  // 'r' or 'w'
    uint16_t port;
    uint8_t value;
    bool operator==(const Access&) const = default;
  };
  uint8_t In(uint16_t port) override {
    // The count check comes first because operator[] would add an entry for an unset port. Such
    // ports read as 0, as the QZ cases without presets expect.
    const uint8_t v = values.count(port) ? values[port] : 0x00;
    accesses.push_back({'r', port, v});
    return v;
  }
  void Out(uint16_t port, uint8_t value) override { accesses.push_back({'w', port, value}); }

  std::map<uint16_t, uint8_t> values;
  std::vector<Access> accesses;
};

std::ostream& operator<<(std::ostream& os, const PortLog::Access& a) {
  // The cast keeps the value from printing as a character, and hex stays in force for it: a write
  // of 0xA1 to 0x340 prints as w340=a1.
  return os << a.kind << std::hex << a.port << "=" << int(a.value);
}

enum class Variant { kLpt, kElv, kQz, kPort };
enum class Op { kSdaLow, kSdaHigh, kSclLow, kSclHigh, kSdaRead };

struct Fixture {
  pc::Machine machine{pc::MachineConfig{}};
  Program program{machine};
  PortLog log;

  explicit Fixture(Variant v) {
    Settings& s = program.settings;
    s.InterfaceLpt = v == Variant::kLpt;
    s.InterfaceElv = v == Variant::kElv;
    s.InterfaceQz = v == Variant::kQz;
    s.InterfacePort = v == Variant::kPort;
    s.BasePort = 0x340;
    // SDA out and SCL out on two bits of one port, SDA in on another.
    s.SdaOutLine = {0x350, 0x10, true};
    s.SclOutLine = {0x350, 0x02, false};
    s.SdaInLine = {0x351, 0x40, false};
    // The base ports stay apart from the PORT lines at 0x350 and 0x351, so a logged address tells
    // PORT from the other variants. Four ports are needed because QZ reaches base + 3.
    machine.ports().Claim(0x340, 0x343, &log);
    machine.ports().Claim(0x350, 0x351, &log);
    BindInterface(program);
  }
  // Members are destroyed in reverse order, log before machine, so the log is released first and
  // the machine keeps no pointer to a dead device.
  ~Fixture() { machine.ports().Release(&log); }

  int Run(Op op) {
    switch (op) {
      case Op::kSdaLow:
        SdaLow(program);
        break;
      case Op::kSdaHigh:
        SdaHigh(program);
        break;
      case Op::kSclLow:
        SclLow(program);
        break;
      case Op::kSclHigh:
        SclHigh(program);
        break;
      case Op::kSdaRead:
        return SdaRead(program);
    }
    return -1;
  }
};

TEST(LineDriverTest, PortAccessPatternOfEveryVariant) {
  using A = PortLog::Access;
  struct Case {
    const char* name;
    Variant variant;
    Op op;
    std::map<uint16_t, uint8_t> reads;  // what the ports return
    std::vector<A> expected;
    int result = -1;  // SdaRead only
  };
  // An inverted line goes low by setting its bit: PORT SDA, mask 0x10, turns 0xE5 into 0xF5. SCL
  // is not inverted, so low clears mask 0x02 and 0xF7 becomes 0xF5. LPT likewise sets bit 7 for
  // SDA low (0x21 to 0xA1) but clears bit 0 for SCL low (0x81 to 0x80).
  const Case cases[] = {
      {"LPT SdaLow",
       Variant::kLpt,
       Op::kSdaLow,
       {{0x340, 0x21}},
       {{'r', 0x340, 0x21}, {'r', 0x340, 0x21}, {'w', 0x340, 0xA1}}},
      {"LPT SdaHigh",
       Variant::kLpt,
       Op::kSdaHigh,
       {{0x340, 0xA1}},
       {{'r', 0x340, 0xA1}, {'w', 0x340, 0x21}}},
      {"LPT SclLow",
       Variant::kLpt,
       Op::kSclLow,
       {{0x340, 0x81}},
       {{'r', 0x340, 0x81}, {'r', 0x340, 0x81}, {'w', 0x340, 0x80}}},
      {"LPT SclHigh",
       Variant::kLpt,
       Op::kSclHigh,
       {{0x340, 0x80}},
       {{'r', 0x340, 0x80}, {'r', 0x340, 0x80}, {'w', 0x340, 0x81}}},
      {"LPT SdaRead busy clear",
       Variant::kLpt,
       Op::kSdaRead,
       {{0x341, 0x7F}},
       {{'r', 0x341, 0x7F}, {'r', 0x341, 0x7F}},
       1},
      {"LPT SdaRead busy set",
       Variant::kLpt,
       Op::kSdaRead,
       {{0x341, 0x80}},
       {{'r', 0x341, 0x80}, {'r', 0x341, 0x80}},
       0},
      {"ELV SdaLow", Variant::kElv, Op::kSdaLow, {}, {{'w', 0x340, 0x0E}}},
      {"ELV SclLow", Variant::kElv, Op::kSclLow, {}, {{'w', 0x340, 0x0D}}},
      {"ELV SdaRead",
       Variant::kElv,
       Op::kSdaRead,
       {{0x340, 0xFE}},
       {{'r', 0x340, 0xFE}, {'r', 0x340, 0xFE}},
       0},
      {"QZ SdaLow", Variant::kQz, Op::kSdaLow, {}, {{'r', 0x343, 0}, {'r', 0x343, 0}}},
      {"QZ SdaHigh", Variant::kQz, Op::kSdaHigh, {}, {{'r', 0x342, 0}, {'r', 0x342, 0}}},
      {"QZ SclLow", Variant::kQz, Op::kSclLow, {}, {{'r', 0x341, 0}, {'r', 0x341, 0}}},
      {"QZ SclHigh", Variant::kQz, Op::kSclHigh, {}, {{'r', 0x340, 0}, {'r', 0x340, 0}}},
      {"QZ SdaRead",
       Variant::kQz,
       Op::kSdaRead,
       {{0x342, 0x01}},
       {{'r', 0x342, 0x01}, {'r', 0x342, 0x01}},
       1},
      // PORT: inverted SDA out on bit 4, SCL out on bit 1; other bits kept.
      {"PORT SdaLow",
       Variant::kPort,
       Op::kSdaLow,
       {{0x350, 0xE5}},
       {{'r', 0x350, 0xE5}, {'w', 0x350, 0xF5}}},
      {"PORT SdaHigh",
       Variant::kPort,
       Op::kSdaHigh,
       {{0x350, 0xF5}},
       {{'r', 0x350, 0xF5}, {'w', 0x350, 0xE5}}},
      {"PORT SclLow",
       Variant::kPort,
       Op::kSclLow,
       {{0x350, 0xF7}},
       {{'r', 0x350, 0xF7}, {'w', 0x350, 0xF5}}},
      {"PORT SclHigh",
       Variant::kPort,
       Op::kSclHigh,
       {{0x350, 0x10}},
       {{'r', 0x350, 0x10}, {'w', 0x350, 0x12}}},
      {"PORT SdaRead",
       Variant::kPort,
       Op::kSdaRead,
       {{0x351, 0x40}},
       {{'r', 0x351, 0x40}, {'r', 0x351, 0x40}},
       1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Fixture f(tc.variant);
    // ELV operations start from this byte instead of reading the port: from 0x0F, SdaLow clears
    // bit 0 and writes 0x0E, SclLow clears bit 1 and writes 0x0D.
    f.program.hardware.ElvOutputByte = 0x0F;
    f.log.values = tc.reads;
    const int result = f.Run(tc.op);
    EXPECT_EQ(f.log.accesses, tc.expected);
    if (tc.op == Op::kSdaRead) {
      EXPECT_EQ(result, tc.result);
    }
  }
}

TEST(LineDriverTest, ElvWritesKeepBitsTwoAndThreeSet) {
  Fixture f(Variant::kElv);
  f.program.hardware.ElvOutputByte = 0x0F;
  // The steps build on one another through ElvOutputByte. SDA low gives 0x0E, and SCL low then
  // gives 0x0C, not 0x0D, because SDA must stay low while SCL changes.
  for (Op op : {Op::kSdaLow, Op::kSclLow, Op::kSclHigh, Op::kSdaHigh, Op::kSclLow}) f.Run(op);
  const std::vector<uint8_t> expected = {0x0E, 0x0C, 0x0E, 0x0F, 0x0D};
  ASSERT_EQ(f.log.accesses.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(f.log.accesses[i].value, expected[i]);
}

TEST(LineDriverTest, PortInputMaskWithTwoBits) {
  struct Case {
    bool inverted;
    uint8_t port_value;
    int level;
  };
  // Any set mask bit reads high. Inversion applies to the port value before the mask, not to the
  // result: 0x04 inverted and masked with 0x0C leaves 0x08, still high, while 0x0C leaves 0 and
  // reads low.
  const Case cases[] = {
      {false, 0x00, 0}, {false, 0x04, 1}, {false, 0x08, 1}, {false, 0x0C, 1}, {false, 0xF3, 0},
      {true, 0x00, 1},  {true, 0x04, 1},  {true, 0x08, 1},  {true, 0x0C, 0},  {true, 0xFF, 0},
  };
  for (const Case& tc : cases) {
    Fixture f(Variant::kPort);
    // The line is replaced after binding, so the operation must take it from the settings when it
    // is called.
    f.program.settings.SdaInLine = {0x351, 0x0C, tc.inverted};
    f.log.values[0x351] = tc.port_value;
    EXPECT_EQ(f.Run(Op::kSdaRead), tc.level) << tc.inverted << " " << int(tc.port_value);
  }
}

TEST(LineDriverTest, BindInterfacePrecedence) {
  struct Case {
    bool lpt, elv, qz, port;
    uint16_t first_port;  // the port SclHigh touches first
  };
  // B = 0x340: LPT and QZ read B first; ELV writes B; PORT reads SclOutLine.
  const Case cases[] = {
      {true, false, false, true, 0x340},
      {false, true, true, true, 0x340},
      {false, false, true, true, 0x340},
      {false, false, false, true, 0x350},
  };
  for (const Case& tc : cases) {
    // Starting with LPT bound, the later rows also show that a second BindInterface call replaces
    // the earlier binding.
    Fixture f(Variant::kLpt);
    Settings& s = f.program.settings;
    s.InterfaceLpt = tc.lpt;
    s.InterfaceElv = tc.elv;
    s.InterfaceQz = tc.qz;
    s.InterfacePort = tc.port;
    BindInterface(f.program);
    f.log.values[0x340] = 0x00;
    f.Run(Op::kSclHigh);
    ASSERT_FALSE(f.log.accesses.empty());
    EXPECT_EQ(f.log.accesses[0].port, tc.first_port);
    // Only the LPT variant reads B twice and then writes it.
    const bool lpt_pattern = f.log.accesses.size() == 3 && f.log.accesses[2].kind == 'w';
    // The first port is 0x340 for LPT, ELV and QZ alike, so the shape of the log has to single out
    // LPT.
    EXPECT_EQ(lpt_pattern, tc.lpt);
  }
}

TEST(LineDriverTest, NoInterfaceFlagKeepsTheBinding) {
  Fixture f(Variant::kQz);
  f.program.settings.InterfaceQz = false;
  BindInterface(f.program);
  f.Run(Op::kSdaLow);
  EXPECT_EQ(f.log.accesses, (std::vector<PortLog::Access>{{'r', 0x343, 0}, {'r', 0x343, 0}}));
}

TEST(LineDriverTest, NothingBoundLeavesThePortsAloneAndReadsHigh) {
  pc::Machine machine{pc::MachineConfig{}};
  Program program{machine};
  program.settings.InterfaceLpt = false;
  BindInterface(program);
  // With no PortLog claimed, the machine's own access count has to show that the ports stay
  // untouched.
  const uint64_t before = machine.ports().accesses();
  SdaLow(program);
  SclHigh(program);
  EXPECT_EQ(SdaRead(program), 1);
  EXPECT_EQ(machine.ports().accesses(), before);
}

TEST(LineDriverTest, BitDelayPasses) {
  // A count of 0 gives 65536 passes, one more than uint16_t holds, hence the wider type for the
  // expected value.
  const std::pair<uint16_t, uint32_t> cases[] = {{0, 65536}, {1, 1}, {15, 15}, {99, 99}};
  for (auto [count, passes] : cases) {
    pc::Machine machine{pc::MachineConfig{}};
    Program program{machine};
    program.settings.BitDelayCount = count;
    EXPECT_EQ(BitDelay(program), passes) << count;
  }
}

}  // namespace
}  // namespace miralux
