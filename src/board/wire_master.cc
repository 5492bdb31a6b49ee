#include "board/wire_master.h"

namespace board {

void WireMaster::Start() {
  wire_.SetMasterSda(true);
  wire_.SetMasterScl(true);
  wire_.SetMasterSda(false);
  wire_.SetMasterScl(false);
}

void WireMaster::Stop() {
  wire_.SetMasterSda(false);
  wire_.SetMasterScl(true);
  wire_.SetMasterSda(true);
}

bool WireMaster::WriteByte(uint8_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    wire_.SetMasterSda(((value >> bit) & 1) != 0);
    wire_.SetMasterScl(true);
    wire_.SetMasterScl(false);
  }
  wire_.SetMasterSda(true);
  wire_.SetMasterScl(true);
  const bool ack = !wire_.sda();
  wire_.SetMasterScl(false);
  return ack;
}

uint8_t WireMaster::ReadByte(bool last) {
  wire_.SetMasterSda(true);
  uint8_t value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    wire_.SetMasterScl(true);
    value = static_cast<uint8_t>(value << 1 | (wire_.sda() ? 1 : 0));
    wire_.SetMasterScl(false);
  }
  wire_.SetMasterSda(last);
  wire_.SetMasterScl(true);
  wire_.SetMasterScl(false);
  wire_.SetMasterSda(true);
  return value;
}

bool WireMaster::Write(uint8_t address, const std::vector<uint8_t>& data) {
  Start();
  bool ok = WriteByte(address);
  for (size_t i = 0; ok && i < data.size(); ++i) ok = WriteByte(data[i]);
  Stop();
  return ok;
}

bool WireMaster::Read(uint8_t address, size_t count, std::vector<uint8_t>& data) {
  Start();
  const bool ok = WriteByte(address);
  if (ok) {
    data.clear();
    for (size_t i = 0; i < count; ++i) data.push_back(ReadByte(i + 1 == count));
  }
  Stop();
  return ok;
}

}  // namespace board
