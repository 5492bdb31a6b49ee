// Fast collection: the background collection on capture-once wildcard
// requests. A page memory given "M**" with the hold bit clear takes whatever
// page of magazine M comes next and keeps it until it is asked again. The
// poll looks at the control row of each held page (a few bytes over the
// bus), reads only pages and subpages still missing (a whole page costs
// about 80 000 port accesses, so the bus, not the broadcast, sets the pace),
// files them and asks again at once. Pages still missing steer which
// magazine each page memory is given.
//
// The user's page, the TOP tables, the request queue and the header scan keep
// their own requests: fast collection only takes page memories the
// scheduler would give to the background scan.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "program/acquisition/acquisition_state.h"

namespace miralux {

struct Program;

// What fast collection knows about one page of the current station.
struct FastPage {
  // Subpages read so far by subpage number (0 = a page without subpages);
  // kept after filing, so a subpage that turns up later joins the file.
  std::map<uint16_t, PageImage> subpages;
  // Subpage numbers seen in control rows, read or not.
  std::set<uint16_t> seen;
  uint16_t lastSeen = 0;
  // Times the subpage numbers were seen to start again.
  uint16_t wraps = 0;
  // Times the last subpage number was seen, and when first.
  uint16_t repeats = 0;
  uint64_t lastSeenSince = 0;
  // When a subpage was last read.
  uint64_t lastRead = 0;
  // Round in which the page file was last written (0 = never).
  uint32_t filedRound = 0;
  // Subpages in that file.
  uint16_t filedCount = 0;
  // A subpage was read since the file was written.
  bool changed = false;
};

// One page memory as fast collection uses it.
struct FastMemory {
  bool armed = false;
  // A page arrived, is wanted and waits to be read.
  bool waiting = false;
  uint8_t magazine = 1;  // 1..8, 0 = any
  uint64_t armedAt = 0;  // machine microseconds
  // Holds a page not needed until then before it is asked again (0 = not
  // resting): a short random pause keeps page memories from taking the
  // same pages of a magazine round after round.
  uint64_t restUntil = 0;
  // The record's startTime when armed: another part of the program that
  // requests this page memory again changes it.
  uint32_t recordStart = 0;
  std::array<uint8_t, 10> control{};  // row 25 of the waiting page
};

struct FastCollectionState {
  std::array<FastMemory, kAcquisitionMemories> memories{};
  // By page value 0x100..0x8FF.
  std::map<uint16_t, FastPage> pages;
  // Station the pages belong to.
  std::string station;
  uint32_t round = 1;
  uint64_t roundStart = 0;
  // Per magazine 1..8: seen at all; waits in vain in a row; pages seen
  // again (how long it has been watched).
  std::array<bool, 9> magazineSeen{};
  std::array<uint8_t, 9> magazineMisses{};
  std::array<uint16_t, 9> magazineRepeats{};
  // Running share of a magazine's captures that were needed.
  std::array<double, 9> magazineYield{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  // Captures of the page memory on any magazine.
  uint16_t anyCaptures = 0;
  uint8_t nextMagazine = 1;
  uint32_t random = 0x2545F491;
  uint64_t nextSweep = 0;
  // The last pass read a page: this one leaves the bus to the rest of the
  // poll (clock, alarm, the user's page).
  bool readLastPass = false;
  // Counts for tests and the benchmark.
  uint32_t pagesRead = 0;
  uint32_t capturesSkipped = 0;
  uint32_t readsDiscarded = 0;
  uint32_t filesWritten = 0;
};

// Whether page memory c holds a fast collection request now.
bool FastCollectionOwns(const Program& p, int c);
// Gives idle page memory c a capture-once request for the magazine that
// most needs it.
void FastCollectionArm(Program& p, int c);
// Looks at every fast page memory: asks again where the held page is not
// needed, reads at most one needed page and files it. True when a page was
// read (the poll pass ends there). Hands the page memories back to the
// scheduler when fast collection is switched off.
bool FastCollectionPoll(Program& p);

}  // namespace miralux
