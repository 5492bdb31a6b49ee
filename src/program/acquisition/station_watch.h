// Station tracking and signal watch: which broadcaster the arriving pages
// come from, the comparison of a completed page with its saved file, the
// broadcast clock on the screen with the no-signal alarm, and the reset of
// the acquisition after a station change.
#pragma once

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
// Counts repeats of a completed page in page memory c against its saved file.
void CompareWithSavedPage(Program& p, int c, const PageNumber& page);
// The broadcast clock on screen; raises the alarm when it stands still.
void CheckClockAndAlarm(Program& p);
void AcquisitionReset(Program& p, bool ask);

}  // namespace miralux
