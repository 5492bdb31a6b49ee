// The printer's character table for a page: code page 437 where it has the
// page's letters, the Central European code page 852 or the Turkish 857
// where they are only there, and the bytes that switch an ESC/P printer to
// it.
#pragma once

#include <cstdint>
#include <string>

#include "program/display/national_sets.h"

namespace miralux {

enum class PrinterCodePage : uint8_t { kPc437, kPc852, kPc857 };

// The table that has the most letters of a national sub-set; code page 437
// for every sub-set whose letters it has, so those print as they always did.
PrinterCodePage PrinterCodePageFor(NationalSet set);

// ESC/P: the table assigned to character table 1 (ESC ( t) and selected
// (ESC t 1), the way a print job starts.
std::string PrinterCodePageSelect(PrinterCodePage page);

// The byte that prints `character` in `page`: its code there, a letter the
// table lacks without its accent, "?" for anything else. Code page 437 is
// the program's own text output (see Cp437TextByte).
uint8_t PrinterTextByte(PrinterCodePage page, char32_t character);

}  // namespace miralux
