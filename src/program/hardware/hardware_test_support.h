// Test rigs for the hardware layer: a program on an emulated PC with the
// decoder board attached, and a scripted I2C device that records what the
// program puts on the bus.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/decoder_board.h"
#include "board/i2c_slave.h"
#include "board/i2c_wire.h"
#include "board/port_adapters.h"
#include "pc/machine.h"
#include "program/program.h"

namespace miralux {

// Sets the program's interface settings to match a board placement.
// Without a board the setup keeps what it had.
inline void MatchSettings(Settings& s, const board::BoardPlacement& placement) {
  if (placement.kind == board::BoardPlacement::Kind::kNone) return;
  s.InterfaceLpt = placement.kind == board::BoardPlacement::Kind::kPrinterPort;
  s.InterfaceElv = placement.kind == board::BoardPlacement::Kind::kElv;
  s.InterfaceQz = placement.kind == board::BoardPlacement::Kind::kQz;
  s.InterfacePort = placement.kind == board::BoardPlacement::Kind::kPortLines;
  if (!s.InterfaceLpt) s.BasePort = placement.base;
  const auto line = [](const board::PortLineSpec& l) {
    return PortLine{l.port, l.mask, l.inverted};
  };
  s.SdaOutLine = line(placement.lines.sda_out);
  s.SclOutLine = line(placement.lines.scl_out);
  s.SdaInLine = line(placement.lines.sda_in);
}

inline board::BoardPlacement ParseSpec(const std::string& text) {
  board::BoardPlacement placement;
  std::string error;
  EXPECT_TRUE(board::ParseBoardPlacement(text, placement, error)) << error;
  return placement;
}

// A program whose PC has the decoder board at `board_placement`.
struct BoardRig {
  explicit BoardRig(const std::string& board_placement)
      : board(machine, ParseSpec(board_placement)), program(machine) {
    MatchSettings(program.settings, board.placement());
    program.acquisition.WorkImages = PageStore(images.data(), 4);
  }
  pc::Machine machine{pc::MachineConfig{}};
  board::DecoderBoard board;
  Program program;
  std::array<PageImage, 4> images{};
};

// An I2C device on a printer-port adapter that logs every transfer and can
// refuse a chosen byte.
class ScriptedDevice : public board::I2cSlave::Device {
 public:
  struct Transfer {
    uint8_t address;
    std::vector<uint8_t> bytes;  // bytes written after the address
    int reads = 0;
  };
  ScriptedDevice(pc::Machine& machine, uint16_t base) : machine_(machine), adapter_(wire_, base) {
    adapter_.Attach(machine.ports());
  }
  ~ScriptedDevice() override { machine_.ports().Release(&adapter_); }
  bool Select(uint8_t address) override {
    log.push_back({address, {}, 0});
    return address == answer_address || address == (answer_address | 1);
  }
  bool Write(uint8_t value) override {
    log.back().bytes.push_back(value);
    return static_cast<int>(log.back().bytes.size()) != refuse_byte;
  }
  uint8_t Read() override {
    ++log.back().reads;
    return read_value;
  }

  uint8_t answer_address = 0x22;
  int refuse_byte = 0;  // 1-based data byte not acknowledged; 0 = none
  uint8_t read_value = 0xFF;
  std::vector<Transfer> log;

 private:
  pc::Machine& machine_;
  board::I2cWire wire_;
  board::I2cSlave slave_{wire_, *this};
  board::PrinterPortAdapter adapter_;
};

}  // namespace miralux
