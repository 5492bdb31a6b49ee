/*
 * Collects a text file's lines through DOS handle calls and closes the handle on both the error
 * and the end-of-file path.
 */
#include "program/ui/text_file.h"

#include "program/program.h"

namespace miralux {

bool ReadTextFile(Program& p, const std::string& name, std::vector<std::string>& lines) {
  pc::Dos& dos = p.machine.dos();
  pc::DosHandle handle = 0;
  if (dos.Open(name, pc::DosOpenMode::kRead, &handle) != pc::kDosOk) return false;
  // Cleared only after a successful open, so a failed one leaves the caller's lines untouched.
  lines.clear();
  for (;;) {
    std::string line;
    bool eof = false;
    const uint16_t error = dos.ReadLine(handle, &line, &eof);
    if (error != pc::kDosOk) {
      dos.Close(handle);
      p.machine.Terminate(error);
    }
    if (eof) break;
    lines.push_back(std::move(line));
  }
  dos.Close(handle);
  return true;
}

}  // namespace miralux
