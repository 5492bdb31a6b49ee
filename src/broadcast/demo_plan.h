// The pages of the generated demo broadcasts: what each station sends, with
// page numbers, TOP kinds and titles, and the rows of every subpage. Built
// deterministically from tables, so tests can ask which pages exist and how
// many subpages each has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace broadcast {

enum class DemoStation { kDemo, kDemo2, kDemo3 };

// TOP page kinds as the BTT codes them.
enum TopKind : uint8_t {
  kTopNone = 0,
  kTopSubtitle = 1,
  kTopProgrammeIndex = 2,
  kTopProgrammeIndexMulti = 3,
  kTopBlock = 4,
  kTopBlockMulti = 5,
  kTopGroup = 6,
  kTopGroupMulti = 7,
  kTopNormal = 8,
  kTopNormalMulti = 10,
};

struct DemoSubpage {
  // rows[1..23]: the 40 data bytes as transmitted (characters with odd
  // parity, or Hamming coded table bytes); an empty row is not transmitted.
  std::array<std::string, 24> rows;
  // Subcode in the header; -1: the carousel numbering 0001, 0002... (0000
  // for a single page).
  int subcode = -1;
  // Row packets sent before the page is cut off by the next header; -1: all.
  int rows_sent = -1;
};

// How a page's header text reads (the demo3 station varies it like real
// services do).
enum class HeaderStyle : uint8_t {
  kStandard,   // label, page number, weekday and date, hh:mm:ss
  kNameLater,  // page number first, so the station name sits 4 columns later
  kOddClock,   // the clock as hhmm:ss, e.g. " 2127:11"
  kNoClock,    // no clock at all
};

struct DemoPage {
  int number = 0;                     // magazine * 256 + tens * 16 + units (0x100..0x8FF)
  uint8_t top_kind = kTopNone;        // BTT code; kTopNone for pages TOP does not list
  std::string title;                  // AIT title (12 characters at most, markup), or empty
  uint16_t control = 0;               // extra header control bits (newsflash, subtitle)
  bool top_table = false;             // a BTT, MPT or AIT page
  std::vector<DemoSubpage> subpages;  // one for a single page
  // Real-world habits (all off for demo and demo2):
  bool on_air = true;  // false: TOP announces the page, but it is never sent
  bool erase = true;   // C4 on every transmission
  bool burst = false;  // all subpages sent back to back in each pass
  int mpt_count = -1;  // the MPT's count when it differs from the subpages sent
  HeaderStyle header_style = HeaderStyle::kStandard;

  int magazine() const { return number >> 8; }
  int subpage_count() const { return static_cast<int>(subpages.size()); }
  // The subcode subpage i (0-based) carries.
  uint16_t SubcodeOf(int i) const;
};

struct DemoPlan {
  std::string station_name;  // as a station table entry names it
  std::string header_label;  // first 10 header characters, starting with the name
  bool serial = false;       // magazine-serial transmission (else parallel)
  // Parallel mode: magazines take turns page by page (else line by line).
  bool page_turns = false;
  // Every n-th page turn a noise header (random page number, garbled text,
  // no rows) goes out; 0 = never.
  int noise_every = 0;
  uint8_t national_option = 0b100;  // C12..C14; German
  std::vector<DemoPage> pages;      // in page number order within each magazine
  // Content problems found while building (rows too long); empty when sound.
  std::vector<std::string> problems;

  const DemoPage* Find(int number) const;
};

DemoPlan BuildDemoPlan(DemoStation which);

// Name of a station for messages and the source factory: "demo", "demo2".
const char* DemoSignalName(DemoStation which);

}  // namespace broadcast
