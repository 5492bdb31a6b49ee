// The physical limit of collecting a teletext service: when every page, with
// every subpage it carries, has been on the air completely at least once.
// No receiver can have a page complete before that; collection times are
// measured against it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "broadcast/packet.h"

namespace broadcast {

struct TransmissionLimit {
  // Seconds from the first packet until the first complete transmission of
  // each subpage of each page (subpage 0 = a page without subpage number).
  std::map<uint16_t, std::map<uint16_t, double>> complete;
  // Seconds until every page, and 90 % of the pages, had all their
  // subpages on the air; -1 when there was no page.
  double all_pages = -1;
  double ninety_percent = -1;
  // The same counted by (page, subpage).
  double all_subpages = -1;
  double ninety_percent_subpages = -1;

  size_t subpage_count() const;
  // The subpage numbers of a page seen; empty when it was not.
  std::set<uint16_t> Subpages(uint16_t page) const;
};

// What reading a page costs a decoder that is read over one bus: nothing
// can be read before the decoder's start-up pauses end, and each subpage
// takes one read of a page memory, one read at a time.
struct BusCosts {
  double startup_seconds = 0;
  double read_seconds = 0;
};

// The bus floor: lower bounds no collection over one bus can beat.
struct BusFloor {
  // Every subpage read in order of its first complete transmission, from
  // the end of the start-up on, one read at a time: when the last read
  // ends. -1 when there was no page.
  double all_pages = -1;
  // The larger of the transmission limit for 90 % of the pages and the
  // start-up plus one read for every subpage of the 90 % of the pages with
  // the fewest subpages.
  double ninety_percent = -1;
};

BusFloor MeasureBusFloor(const TransmissionLimit& limit, const BusCosts& costs);

// Which pages count; pages 0x100..0x8FF as magazine * 256 + tens * 16 + units.
using PageFilter = std::function<bool(uint16_t page)>;
// Pages with decimal digits only (what a receiver files as pages; no TOP
// tables, no time fillers).
bool DecimalPage(uint16_t page);

// Follows `packets` packets of `source` at `packets_per_second`. A page is on
// the air from its header until the page ends (the next header of its
// magazine, or any header when that header says "serial"), the moment a
// decoder chip has it complete. Headers with Hamming errors in the page
// number or subcode do not count.
TransmissionLimit MeasureTransmissionLimit(PacketSource& source, uint64_t packets,
                                           int packets_per_second = 800,
                                           const PageFilter& filter = DecimalPage);

// The same for a signal by name (demo, demo2, demo3, t42:FILE, ts:FILE...),
// followed for `seconds` at 800 packets a second, a recording looped as a
// receiver would see it; the demo's header clock runs with the packets from
// noon. False with the reason in `error` when the signal cannot be opened.
bool MeasureSignalLimit(const std::string& signal, double seconds, TransmissionLimit& limit,
                        std::string* error, const PageFilter& filter = DecimalPage);

}  // namespace broadcast
