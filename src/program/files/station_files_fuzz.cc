// Any "Sender.tab" and any station page list loads; the first byte chooses
// which file the rest becomes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "program/files/fuzz_rig.h"
#include "program/files/station_table.h"

using namespace miralux;

// The low bit of the first byte picks the side under test: odd loads the rest as the station
// table, even as a page list. A broken rule ends in __builtin_trap, which the fuzzer sees as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto& rig = fuzzing::FuzzRig::Get();
  Program& p = rig.program();
  if (data[0] & 1) {
    rig.WriteFile("Sender.tab", data + 1, size - 1);
    StationTableLoad(p);
    const auto& table = p.files.StationTable;
    for (int i = 1; i <= kStationCount; ++i) {
      if (table[i].name.size() > 6 || table[i].HeaderScanSeconds > 120) __builtin_trap();
    }
    // Saved and read again, every station comes back with its settings.
    StationTableRecords again;
    ParseStationTable(StationTableLines(table), again);
    // k counts only the records that StationTableLines writes. With records 1 and 3 in use,
    // table[3] is compared with again[2].
    int k = 1;
    for (int i = 1; i <= kStationCount; ++i) {
      if (!(table[i].name > "000")) continue;
      const StationRecord& a = table[i];
      const StationRecord& b = again[k++];
      if (a.name != b.name || a.ListThenAll != b.ListThenAll ||
          a.UseStationList != b.UseStationList || a.HexPages != b.HexPages ||
          a.RunHeaderScan != b.RunHeaderScan || a.HeaderScanSeconds != b.HeaderScanSeconds) {
        __builtin_trap();
      }
    }
  } else {
    rig.WriteFile("FUZ.stb", data + 1, size - 1);
    PageTable list;
    bool loaded = false;
    StationListLoad(p, "FUZ", true, loaded, list);
    // The file was just written and "FUZ" sorts above "000", so loading has to succeed whatever
    // the bytes are.
    if (!loaded) __builtin_trap();
    if (list[PageTableIndex(0x8FF)] != 0) __builtin_trap();  // never listed
    std::vector<std::string> entries;
    StationListRead(p, "FUZ", entries);
    if (entries.size() > kStationListEntries) __builtin_trap();
    const auto lines = StationListLines(entries);
    if (lines.empty() || !lines.back().empty()) __builtin_trap();
    // The range ends before the closing empty line, which would sort ahead of the page entries and
    // fail the check.
    if (!std::is_sorted(lines.begin(), lines.end() - 1)) __builtin_trap();
    // adjacent_find returns the end of its range when no two neighbours are equal, so another
    // result means a duplicate was kept.
    if (std::adjacent_find(lines.begin(), lines.end() - 1) != lines.end() - 1) __builtin_trap();
  }
  return 0;
}
