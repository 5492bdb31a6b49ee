// State of the files subsystem, one member of Program: the station table and
// what the page file code remembers between saves.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace miralux {

constexpr int kStationCount = 30;

// One known broadcaster and its acquisition settings.
struct StationRecord {
  std::string name;  // 0..6 characters as in the page header; empty = free
  bool ListThenAll = true;
  bool UseStationList = false;
  bool HexPages = false;
  bool RunHeaderScan = false;
  uint16_t HeaderScanSeconds = 40;
};

struct FilesState {
  // StationTable[1..30]; element 0 is unused.
  std::array<StationRecord, kStationCount + 1> StationTable{};
  // A failed page file or title list save is reported once per run, so the
  // background acquisition is never held up by a box on every page.
  bool SaveErrorReported = false;
  // The printer channel "LPT1", opened at start in raw mode; 0 when it could
  // not be opened.
  uint16_t PrinterHandle = 0;
};

}  // namespace miralux
