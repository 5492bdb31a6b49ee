// The acquisition poll: one pass over the four page memories that gives idle
// ones their next request, handles at most one arrived page and frees page
// memories whose request ran too long. It runs from every key wait through
// the idle hook, so background acquisition goes on while the user reads.
#pragma once

namespace miralux {

struct Program;

void AcquisitionPoll(Program& p);
// Gives idle page memory c its next request: the user's page, the BTT, a
// queued page or the next page of the background scan.
void ScheduleMemory(Program& p, int c);
// An arrived TOP page (1F0..1FF) in page memory c.
void ProcessTopPage(Program& p, int c);
// "V+ T+" on the status line from the decoder's status byte.
void ShowSignalState(Program& p);
void IdleHook(Program& p);
// Makes every key wait of the toolkit run the poll.
void InstallIdleHook(Program& p);

}  // namespace miralux
