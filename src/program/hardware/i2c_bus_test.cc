/*
 * Tests the I2C routines from both ends of the bus. One test sends real page data to the emulated
 * decoder chip through each interface variant; the others use a scripted device that logs
 * transfers and can refuse a byte, to check failures, byte counts and the idle bus afterwards.
 */
#include "program/hardware/i2c_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/hardware/hardware_test_support.h"
#include "program/hardware/line_driver.h"

namespace miralux {
namespace {

TEST(I2cBusTest, EveryVariantWritesAndReadsTheSameBytes) {
  for (const char* placement : {"lpt2", "lpt3", "elv:300", "qz:310", "port:~330/01,~330/02,331/01",
                                "port:320/80,~320/01,~320/40"}) {
    SCOPED_TRACE(placement);
    BoardRig rig(placement);
    Program& p = rig.program;
    // MatchSettings leaves the base port alone for printer ports, so it is filled in here.
    if (p.settings.InterfaceLpt) p.settings.BasePort = rig.board.placement().base;
    p.hardware.ElvOutputByte = 0x0F;
    BindInterface(p);
    I2cStop(p);
    // Register 8 first, then memory 2, row 10, column 38. The seven text bytes fill columns 38 and
    // 39 and go on in row 11, so the final 0xFF lands in column 4.
    const std::vector<uint8_t> write = {8, 2, 10, 38, 'H', 'e', 'l', 'l', 'o', 0x00, 0xFF};
    ASSERT_TRUE(I2cWrite(p, 0x22, static_cast<uint16_t>(write.size()), write.data()));
    // The chip stored them from row 10, column 38 on, across the row end.
    EXPECT_EQ(rig.board.chip().memory(2)[10][38], 'H');
    EXPECT_EQ(rig.board.chip().memory(2)[11][4], 0xFF);
    // Sends only the four pointer bytes, which moves the chip back to the first text byte before
    // reading.
    ASSERT_TRUE(I2cWrite(p, 0x22, 4, write.data()));
    std::vector<uint8_t> read(7, 0x55);
    ASSERT_TRUE(I2cRead(p, 0x23, 7, read.data()));
    EXPECT_EQ(read, std::vector<uint8_t>(write.begin() + 4, write.end()));
    // A one-byte read goes on where the last one stopped.
    uint8_t next = 0;
    ASSERT_TRUE(I2cRead(p, 0x23, 1, &next));
    // Column 5 of row 11, just after the written text, still holds a blank.
    EXPECT_EQ(next, 0x20);
  }
}

struct ScriptedRig {
  ScriptedRig() {
    program.settings.BasePort = 0x278;
    BindInterface(program);
    // Puts the bus into the idle state that the first START relies on.
    I2cStop(program);
  }
  // Bus idle: SDA high (busy clear) and SCL high (data bit 0 set).
  bool BusIdle() { return (machine.In(0x279) & 0x80) == 0 && (machine.In(0x278) & 0x01) != 0; }

  pc::Machine machine{pc::MachineConfig{}};
  ScriptedDevice device{machine, 0x278};
  Program program{machine};
};

TEST(I2cBusTest, UnansweredAddress) {
  ScriptedRig rig;
  const uint8_t data[3] = {1, 2, 3};
  EXPECT_FALSE(I2cWrite(rig.program, 0x40, 3, data));
  ASSERT_EQ(rig.device.log.size(), 1u);
  EXPECT_EQ(rig.device.log[0].address, 0x40);
  EXPECT_TRUE(rig.device.log[0].bytes.empty()) << "only the address went on the wire";
  EXPECT_TRUE(rig.BusIdle());

  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_FALSE(I2cRead(rig.program, 0x41, 4, buffer));
  EXPECT_EQ(rig.device.log.back().reads, 0);
  for (uint8_t b : buffer) EXPECT_EQ(b, 9) << "nothing stored";
  EXPECT_TRUE(rig.BusIdle());
}

TEST(I2cBusTest, RefusedByteEndsTheWrite) {
  struct Case {
    int refuse;
    size_t sent;
  };
  // The refused byte itself still reaches the device: refusing byte 2 logs two bytes, and 0
  // refuses none, so all four arrive.
  const Case cases[] = {{1, 1}, {2, 2}, {4, 4}, {0, 4}};
  for (const Case& tc : cases) {
    ScriptedRig rig;
    rig.device.refuse_byte = tc.refuse;
    const uint8_t data[4] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(I2cWrite(rig.program, 0x22, 4, data), tc.refuse == 0) << tc.refuse;
    EXPECT_EQ(rig.device.log.back().bytes, std::vector<uint8_t>(data, data + tc.sent)) << tc.refuse;
    EXPECT_TRUE(rig.BusIdle());
  }
}

TEST(I2cBusTest, ReadsExactlyTheBytesAsked) {
  for (uint16_t count : {1, 2, 10}) {
    ScriptedRig rig;
    rig.device.read_value = 0xA5;
    // One spare byte shows any store past the requested count.
    std::vector<uint8_t> buffer(count + 1, 0);
    ASSERT_TRUE(I2cRead(rig.program, 0x23, count, buffer.data()));
    EXPECT_EQ(rig.device.log.back().reads, count) << "the last byte is not acknowledged";
    for (uint16_t i = 0; i < count; ++i) EXPECT_EQ(buffer[i], 0xA5);
    EXPECT_EQ(buffer[count], 0) << "nothing past the count";
    EXPECT_TRUE(rig.BusIdle());
  }
}

}  // namespace
}  // namespace miralux
