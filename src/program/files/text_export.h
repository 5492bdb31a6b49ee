// Pages appended to a text file, one subpage after the other.
#pragma once

#include <cstdint>
#include <string>

#include "program/driver/page_number.h"

namespace miralux {

struct Program;

// Appends subpages 1..count of the SubpageStore to `fileName`, creating it
// when needed. False (after an error box) when the file cannot be opened or
// written; what was in the file before stays.
bool TextExport(Program& p, const std::string& fileName, uint16_t count);
// Asks for the file name (keeping the last one in `fileName`) and exports.
void TextExportDialog(Program& p, std::string& fileName, const PageNumber& page, uint16_t count);

}  // namespace miralux
