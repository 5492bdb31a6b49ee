// Pages as plain text: printed on LPT1, three subpages side by side in
// condensed print, and the batch output of the stored pages of a range.
#pragma once

#include <cstdint>
#include <string>

#include "program/files/printer_code_page.h"

namespace miralux {

struct Program;

// Opens "LPT1" for raw output; nothing is reported when that fails.
void PrinterOpen(Program& p);
// The status register of LPT1: not busy, no acknowledge, paper, no error.
bool PrinterReady(Program& p);
// Whether the decoder's interface lies on LPT1 (0x378), where printing
// would disturb it.
bool DecoderOnLpt1(const Program& p);
// Subpage n (1-based) of the SubpageStore as 24 rows of 40 code page 437
// characters in WorkImages[k]: attribute codes and mosaics become blanks.
void PageAsText(Program& p, uint16_t n, uint16_t k);
// The same in the printer's character table `table`.
void PageAsText(Program& p, uint16_t n, uint16_t k, PrinterCodePage table);
// Prints subpages first..last of the SubpageStore.
void PrintSubpages(Program& p, uint16_t first, uint16_t last);
// Prints or exports the stored pages of `station` over a range of pages,
// asking what to do.
void OutputPageFiles(Program& p, const std::string& station);

}  // namespace miralux
