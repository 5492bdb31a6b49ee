#include "board/port_adapters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace board {
namespace {

// A signal that never settles (nothing has marked it caught up), so every
// port access must catch up; counts them.
class TouchCounter : public SignalSync {
 public:
  TouchCounter() : SignalSync(clock_, transmitter_) {}
  int count = 0;

 private:
  void CatchUp(uint64_t) override { ++count; }
  pc::Clock clock_{pc::TimeMode::kVirtual, 0};
  broadcast::Transmitter transmitter_;
};

// One port access and the line levels expected after it.
struct Step {
  bool is_read;
  uint16_t port;
  uint8_t value;  // written, or expected when read (checked under `read_mask`)
  bool sda, scl;
  uint8_t read_mask = 0xFF;
};

struct AdapterCase {
  std::string name;
  std::function<std::unique_ptr<LineAdapter>(I2cWire&)> make;
  std::vector<Step> steps;
};

TEST(PortAdaptersTest, LinesFollowThePortAccesses) {
  const AdapterCase cases[] = {
      {"printer port at 0x278",
       [](I2cWire& w) { return std::make_unique<PrinterPortAdapter>(w, 0x278); },
       {
           {true, 0x278, 0x01, true, true},         // idle: both released
           {false, 0x278, 0x81, false, true},       // bit 7 pulls SDA low
           {true, 0x279, 0x80, false, true, 0x80},  // busy reads 1 while SDA low
           {false, 0x278, 0x80, false, false},      // bit 0 clear: SCL low
           {false, 0x278, 0x00, true, false},
           {true, 0x279, 0x00, true, false, 0x80},
           {true, 0x278, 0x00, true, false},  // data register reads back
           {false, 0x278, 0x01, true, true},
       }},
      {"ELV card",
       [](I2cWire& w) { return std::make_unique<ElvCard>(w, 0x300); },
       {
           {false, 0x300, 0x0E, false, true},
           {true, 0x300, 0x00, false, true, 0x01},
           {false, 0x300, 0x0D, true, false},
           {true, 0x300, 0x01, true, false, 0x01},
           {false, 0x300, 0x0F, true, true},
       }},
      {"QZ card",
       [](I2cWire& w) { return std::make_unique<QzCard>(w, 0x310); },
       {
           {true, 0x313, 0xFF, false, true},        // B+3: SDA low
           {true, 0x311, 0xFF, false, false},       // B+1: SCL low
           {false, 0x310, 0x00, false, false},      // writes do nothing
           {true, 0x312, 0x01, true, false, 0x01},  // B+2: release and read
           {true, 0x310, 0xFF, true, true},         // B: SCL high
       }},
      {"port lines sharing one port",
       [](I2cWire& w) {
         PortLinesSpec placement{{0x320, 0x04, true}, {0x320, 0x40, false}, {0x321, 0x10, false}};
         return std::make_unique<PortLinesAdapter>(w, placement);
       },
       {
           {true, 0x320, 0x40, true, true},    // power-up: both released
           {false, 0x320, 0x44, false, true},  // inverted SDA: set bit pulls low
           {true, 0x321, 0x00, false, true, 0x10},
           {false, 0x320, 0x04, false, false},  // SCL: clear bit pulls low
           {false, 0x320, 0xBB, true, false},   // other bits are someone else's
           {true, 0x320, 0xBB, true, false},
           {true, 0x321, 0x10, true, false, 0x10},
           {false, 0x320, 0xFB, true, true},
       }},
  };
  for (const AdapterCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    I2cWire wire;
    auto adapter = tc.make(wire);
    TouchCounter touches;
    adapter->SetSignalSync(&touches);
    int n = 0;
    for (const Step& s : tc.steps) {
      SCOPED_TRACE("step " + std::to_string(n++));
      if (s.is_read) {
        EXPECT_EQ(adapter->In(s.port) & s.read_mask, s.value & s.read_mask);
      } else {
        adapter->Out(s.port, s.value);
      }
      EXPECT_EQ(wire.sda(), s.sda);
      EXPECT_EQ(wire.scl(), s.scl);
    }
    EXPECT_EQ(touches.count, n) << "every access lets the chip catch up first";
  }
}

// Hears every change of the lines, in order.
class LineLog : public I2cWire::Listener {
 public:
  void OnLinesChanged(bool sda, bool scl) override { heard.push_back({sda, scl}); }
  std::vector<std::pair<bool, bool>> heard;
};

TEST(PortAdaptersTest, AWriteThatMovesBothLinesTellsOfDataFirst) {
  // From idle, SDA and SCL falling in one write is a START and then the
  // clock going low: the slave must see them in that order, and nothing
  // for a write that changes no line.
  struct Case {
    std::string name;
    std::function<std::unique_ptr<LineAdapter>(I2cWire&)> make;
    uint16_t port;
    uint8_t both_low, both_released;
  };
  const Case cases[] = {
      {"printer port", [](I2cWire& w) { return std::make_unique<PrinterPortAdapter>(w, 0x378); },
       0x378, 0x80, 0x01},
      {"ELV card", [](I2cWire& w) { return std::make_unique<ElvCard>(w, 0x300); }, 0x300, 0x00,
       0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    I2cWire wire;
    LineLog log;
    wire.SetListener(&log);
    auto adapter = c.make(wire);
    adapter->Out(c.port, c.both_released);
    EXPECT_TRUE(log.heard.empty());
    adapter->Out(c.port, c.both_low);
    const std::vector<std::pair<bool, bool>> falling = {{false, true}, {false, false}};
    EXPECT_EQ(log.heard, falling);
    log.heard.clear();
    adapter->Out(c.port, c.both_released);
    const std::vector<std::pair<bool, bool>> rising = {{true, false}, {true, true}};
    EXPECT_EQ(log.heard, rising);
  }
}

TEST(PortAdaptersTest, ReadsSeeTheSlavePullingDataLow) {
  struct Case {
    std::string name;
    std::unique_ptr<LineAdapter> (*make)(I2cWire&);
    uint16_t port;
    uint8_t mask;
    uint8_t when_low;  // value under mask while the slave holds SDA low
  };
  const Case cases[] = {
      {"printer busy",
       [](I2cWire& w) -> std::unique_ptr<LineAdapter> {
         return std::make_unique<PrinterPortAdapter>(w, 0x378);
       },
       0x379, 0x80, 0x80},
      {"ELV bit 0",
       [](I2cWire& w) -> std::unique_ptr<LineAdapter> {
         return std::make_unique<ElvCard>(w, 0x300);
       },
       0x300, 0x01, 0x00},
      {"QZ B+2",
       [](I2cWire& w) -> std::unique_ptr<LineAdapter> {
         return std::make_unique<QzCard>(w, 0x300);
       },
       0x302, 0x01, 0x00},
      {"port lines, two-bit inverted input",
       [](I2cWire& w) -> std::unique_ptr<LineAdapter> {
         return std::make_unique<PortLinesAdapter>(
             w, PortLinesSpec{{0x300, 0x01, true}, {0x300, 0x02, true}, {0x301, 0x0C, true}});
       },
       0x301, 0x0C, 0x0C},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    I2cWire wire;
    auto adapter = tc.make(wire);
    const uint8_t high = adapter->In(tc.port) & tc.mask;
    wire.SetSlaveSda(false);
    EXPECT_EQ(adapter->In(tc.port) & tc.mask, tc.when_low);
    EXPECT_NE(high, tc.when_low);
  }
}

}  // namespace
}  // namespace board
