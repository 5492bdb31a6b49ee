// Where an output went: after a text export or a print job, a notice names
// the file (and its character set) or the print command, so the user knows
// where to look. The notice never takes a key: it stays a few seconds or
// until the next key, which then does what it always does.
#pragma once

#include <string>

namespace miralux {

struct Program;

// The notice after pages were exported to `fileName`.
void ShowExportNotice(Program& p, const std::string& fileName);
// The notice after a print job reached the spool file or the print command.
void ShowPrintNotice(Program& p);

}  // namespace miralux
