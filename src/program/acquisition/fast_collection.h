// Fast collection: the background collection on capture-once wildcard
// requests. A page memory given "M**" with the hold bit clear takes whatever
// page of magazine M comes next and keeps it until it is asked again. The
// poll looks at the control row of each page memory (a few bytes over the
// bus) and reads only pages and subpages still missing (a whole page costs
// about 80 000 port accesses, so the bus, not the broadcast, sets the pace),
// files them and asks again at once. Pages still missing steer which
// magazine each page memory is given.
//
// Each subpage is filed as the one transmission its page memory held: the
// page file keeps the subpages by subcode, in order of subcode, and gains a
// subpage as soon as it has been read.
//
// Besides the page memories the scheduler gives to the background scan,
// fast collection uses the chip's page memories 4..7 while the page memory
// they help (0..3) is in the background scan and not looking for a subpage
// itself. The user's page, the TOP tables, the request queue and the header
// scan keep their own requests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/acquisition/time_coded_pages.h"
#include "program/hardware/hardware_state.h"

namespace miralux {

struct Program;

// One subpage of a page of the current station, by its subcode.
struct FastSubpage {
  // Machine microseconds when last read in this run (0 = never) and when
  // last seen in a control row.
  uint64_t readAt = 0;
  uint64_t seenAt = 0;
};

// A page or subpage looked for by number: how often in vain, and when it
// may be looked for again.
struct FastSearch {
  uint8_t misses = 0;
  uint64_t retryAt = 0;
};

// What fast collection knows about one page of the current station.
struct FastPage {
  std::map<uint16_t, FastSubpage> subpages;  // by subcode, all 13 bits
  // When the page was first and last seen in this run, and the subcode it
  // had last.
  uint64_t firstSeen = 0;
  uint64_t lastSeen = 0;
  int32_t lastSubcode = -1;
  // The time between its last two sightings.
  uint64_t repeat = 0;
  // A page file has been written in this run.
  bool filed = false;
  // Two different subpages came less than half a second apart: a page
  // memory that holds one misses the next, so the missing ones are looked
  // for by subcode.
  bool backToBack = false;
  // Watched by a page memory asking for it alone since then (0 = not
  // watched).
  uint64_t watchSince = 0;
  // Every subpage the tables count was read then (0 = not yet).
  uint64_t completeAt = 0;
  FastSearch search;
  // Subpages looked for by subcode, by subcode.
  std::map<uint16_t, FastSearch> subcodeSearches;
  // The subcodes in the order they were seen: versions of a page that
  // carries the time of its last change replace one another.
  SubcodeHistory history;
};

// What a page memory is asked for: the next page of a magazine (page 0;
// magazine 0 = any magazine), a page by number (any subcode, or one).
struct FastRole {
  uint8_t magazine = 0;
  uint16_t page = 0;
  int32_t subcode = -1;
  bool operator==(const FastRole& other) const {
    return magazine == other.magazine && page == other.page && subcode == other.subcode;
  }
};

// A role and what it is worth.
struct FastCandidate {
  FastRole role;
  double value = 0;
};

// How much reading a held page is worth.
enum FastWorth : uint8_t {
  kFastNotNeeded = 0,
  kFastRefresh = 1,  // read long enough ago to be read again
  kFastSubpage = 2,  // a subpage not read yet of a page that has a file
  kFastNewPage = 3,  // a page with nothing read yet
};

// One page memory as fast collection uses it.
struct FastMemory {
  bool armed = false;
  // The capture has begun (the chip has cleared the rows).
  bool started = false;
  // Holds a page worth reading, waiting for its turn on the bus.
  bool waiting = false;
  FastWorth worth = kFastNotNeeded;
  FastRole role;
  // RequestSerial of the page memory when armed: a request from anyone
  // else changes it.
  uint32_t serial = 0;
  uint64_t armedAt = 0;  // machine microseconds
  // When a page memory that has taken nothing by then is given another
  // request.
  uint64_t patience = 0;
  // Holds a page not needed until then before it is asked again (0 = not
  // resting).
  uint64_t restUntil = 0;
  std::array<uint8_t, 10> control{};  // row 25 of the held page
  // A whole read of this page memory came back with the marks the program
  // wrote, so a decoder answers; the parts of the memory the chip does not
  // write while it collects (row 0 columns 0..7, row 24) were kept from it
  // and need not be read again.
  bool verified = false;
  std::array<uint8_t, 8> headerStart{};
  std::array<uint8_t, 40> row24{};
};

struct FastCollectionState {
  std::array<FastMemory, kDecoderPageMemories> memories{};
  // By page value 0x100..0x8FF.
  std::map<uint16_t, FastPage> pages;
  // Subpages in `pages`.
  size_t subpagesKnown = 0;
  // The roles worth filling, most valuable first, as worked out in the
  // poll pass `candidatesPass`.
  std::vector<FastCandidate> candidates;
  uint32_t pass = 0;
  uint32_t candidatesPass = 0;
  // Station the pages belong to.
  std::string station;
  // Per magazine 1..8: seen at all; waits in vain in a row; the page seen
  // last; how long the magazine takes to send every page once (an
  // estimate, 0 = not known yet).
  std::array<bool, 9> magazineSeen{};
  std::array<uint8_t, 9> magazineMisses{};
  std::array<uint16_t, 9> magazinePosition{};
  std::array<uint64_t, 9> magazineCycle{};
  // How long a page memory asked for a magazine's next page takes to have
  // it, about one and a half pages of the magazine (a running average).
  std::array<uint64_t, 9> magazinePageTime{};
  // Running share of a magazine's captures that were needed.
  std::array<double, 9> magazineYield{1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Captures of the page memory on any magazine.
  uint16_t anyCaptures = 0;
  uint8_t nextMagazine = 1;
  uint32_t random = 0x2545F491;
  // When the signal state was last shown after a read.
  uint64_t signalShownAt = 0;
  // Counts for tests and the benchmark.
  uint32_t pagesRead = 0;
  uint32_t capturesSkipped = 0;
  uint32_t readsDiscarded = 0;
  uint32_t filesWritten = 0;
};

// Whether page memory c (0..3) is fast collection's now (the classic
// collection leaves it alone).
bool FastCollectionOwns(const Program& p, int c);
// Gives idle page memory c (0..3) a capture-once request for the magazine
// that most needs it.
void FastCollectionArm(Program& p, int c);
// During the start-up, right after page memory `memory` has been cleared:
// a helper page memory (4..7) starts collecting at once, so pages are
// waiting when the program first looks.
void FastCollectionEarlyArm(Program& p, uint8_t memory);
// Looks at every fast page memory: asks again where the held page is not
// needed, reads at most one needed page and files it. True when a page was
// read. Hands the page memories back to the scheduler when fast collection
// is switched off.
bool FastCollectionPoll(Program& p);

}  // namespace miralux
