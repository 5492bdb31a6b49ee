// Station tracking and signal watch: which broadcaster the arriving pages
// come from, the comparison of a completed page with its saved file, the
// broadcast clock on the screen with the no-signal alarm, and the reset of
// the acquisition after a station change.
#pragma once

#include <string>

#include "program/driver/page_number.h"

namespace miralux {

struct Program;

// Run on the page just read from page memory c into work image 0; false =
// the page is dropped.
bool CheckStation(Program& p, int c);
// The first station of the table whose name occurs in the header of work
// image 0; k is its 1-based record number.
bool IdentifyStation(Program& p, int& k);
void LoadStation(Program& p, int k);
// A name for a station the table does not know, taken from the header
// text (32 characters): its first word that is not a page number, date,
// weekday, month or clock, cut to 6 characters a file name can hold; empty
// when there is none.
std::string ProposedStationName(const std::string& header);
// Counts repeats of a completed page in page memory c against its saved file.
void CompareWithSavedPage(Program& p, int c, const PageNumber& page);
// The broadcast clock on screen; raises the alarm when it stands still.
void CheckClockAndAlarm(Program& p);
void AcquisitionReset(Program& p, bool ask);

}  // namespace miralux
