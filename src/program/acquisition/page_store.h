// The records of the four acquisition page memories, the page tables with
// their kind classes, and the operations that start a request and say how
// many subpages a page should have.
#pragma once

#include <cstdint>

#include "program/acquisition/acquisition_state.h"
#include "program/driver/page_number.h"

namespace miralux {

struct Program;

// Page kinds the background scan fetches from the single-page list...
bool IsSinglePageKind(uint8_t kind);
// ...and from the multi-page list (unknown kinds included).
bool IsMultiPageKind(uint8_t kind);

// Subpage number carried in the control row of `image`, limited to
// SubpageCapacity; 0 = the page has none.
uint16_t SubpageNumber(const Program& p, const PageImage& image);

// The subcode carried in the control row of `image`, all 13 bits.
uint16_t SubcodeOf(const PageImage& image);

// Idle state for page memory m; keeps requestedPage, scanEnabled, timeLimit.
void ResetRecord(Program& p, int m);
// Asks the decoder again for the record's page, any subpage: the page
// memory takes the next transmission and holds it until it is asked again,
// so a page is never overwritten while it is read, and starts clean, so it
// never keeps rows of the transmission before.
void ArmRequest(Program& p, int m);
// The decoder page memory (4..7, unused otherwise) that looks out for one
// subpage of record m's page while m takes any: armedSubcode.
int HelperMemory(int m);
void ArmHelper(Program& p, int m);
// The page memory that fetches the TOP tables: the BttPageMemory setting
// when it names a page memory in the background scan, else the first one
// that is; -1 when none is.
int BttMemory(const Program& p);
// Makes the record's page available to the scan again, then ResetRecord.
void ReleaseRequest(Program& p, int m);
void SetScanEnabled(Program& p, int m, bool flag);
void ResetAllRecords(Program& p, bool keepScanEnabled);

void ClassifyPageTypes(Program& p);
void ClearTakenMarks(Program& p, ScanListKind list);
void FillStationPageList(Program& p, uint8_t value);
void ClearUnchangedTable(Program& p);
void InitPageTables(Program& p);
void ResetStationSettings(Program& p);

// Requests `page` in page memory m unless the page is already requested in
// another record (that one is used) or m is busy with background work.
void StartRequest(Program& p, int m, const PageNumber& page, uint16_t count);
// 0 = the page does not exist, SubpageCapacity = count not known.
uint16_t ExpectedSubpages(const Program& p, const PageNumber& page);
// The requested page of every page memory on the status line.
void ShowMemoryPages(Program& p);

// The TOP tables the poll itself asks for: the BTT, the MPT and the AIT
// pages still to come. Other pages 1F1..1FF are pages like any other.
bool IsTopTablePage(const AcquisitionState& a, const PageNumber& page);

// Background requests for pages the tables now call not transmitted end at
// once instead of at their time limit; the user's own page waits on.
void EndRequestsNotTransmitted(Program& p);

// The scan list entry of page value n (0x100..0x8FF).
ScanListEntry& ListEntry(Program& p, ScanListKind list, uint16_t n);

}  // namespace miralux
