// Reading the program's plain text files (text resources, help files) line
// by line through the machine's DOS file services.
#pragma once

#include <string>
#include <vector>

namespace miralux {

struct Program;

// Opens `name` for reading (the current folder first, then the resource
// folders) and returns its lines, each cut to 255 characters; false when it
// cannot be opened. A read that fails after the open ends the program with
// the error number as exit code.
bool ReadTextFile(Program& p, const std::string& name, std::vector<std::string>& lines);

}  // namespace miralux
