// Whole-file reads and writes of the program's own text files (CR LF lines)
// through the machine's DOS services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace miralux {

// Reads every line of `path` (each cut to 255 characters; Ctrl+Z ends the
// text). Returns the DOS error of the open, 0 on success; a read error later
// on ends the text there, so a damaged file reads as far as it can.
uint16_t ReadTextLines(pc::Dos& dos, const std::string& path, std::vector<std::string>& lines);

// Writes `lines` as the new contents of `path`, each ended by CR LF. The file
// is written under a temporary name and put in place only when complete, so
// a failure leaves the old file as it was. Returns the first DOS error, 0 on
// success.
uint16_t WriteTextLines(pc::Dos& dos, const std::string& path,
                        const std::vector<std::string>& lines);

// Same for binary contents.
uint16_t WriteWholeFile(pc::Dos& dos, const std::string& path, const void* data, uint32_t size);

}  // namespace miralux
