/*
 * Reads a text file into a list of lines, and replaces whole files with new text or binary
 * contents. Both writers open a replacement and leave through Finish, which closes the handle to
 * keep the new contents or discards it. Once the replacement is open, a return that bypassed
 * Finish would leave it pending.
 */
#include "program/files/text_lines.h"

namespace miralux {
namespace {

// Puts the temporary file in place, or throws it away after `error`.
uint16_t Finish(pc::Dos& dos, pc::DosHandle handle, uint16_t error) {
  if (error != pc::kDosOk) {
    dos.Discard(handle);
    return error;
  }
  return dos.Close(handle);
}

}  // namespace

uint16_t ReadTextLines(pc::Dos& dos, const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  pc::DosHandle handle = 0;
  const uint16_t error = dos.Open(path, pc::DosOpenMode::kRead, &handle);
  if (error != pc::kDosOk) return error;
  std::string line;
  // The call that sets `eof` ends the loop, and its `line` is not stored.
  bool eof = false;
  while (dos.ReadLine(handle, &line, &eof) == pc::kDosOk && !eof) lines.push_back(line);
  dos.Close(handle);
  return pc::kDosOk;
}

uint16_t WriteTextLines(pc::Dos& dos, const std::string& path,
                        const std::vector<std::string>& lines) {
  pc::DosHandle handle = 0;
  const uint16_t error = dos.CreateReplacement(path, &handle);
  if (error != pc::kDosOk) return error;
  for (const std::string& line : lines) {
    const uint16_t e = dos.WriteLine(handle, line);
    if (e != pc::kDosOk) return Finish(dos, handle, e);
  }
  return Finish(dos, handle, pc::kDosOk);
}

uint16_t WriteWholeFile(pc::Dos& dos, const std::string& path, const void* data, uint32_t size) {
  pc::DosHandle handle = 0;
  const uint16_t error = dos.CreateReplacement(path, &handle);
  if (error != pc::kDosOk) return error;
  uint32_t written = 0;
  uint16_t e = dos.Write(handle, data, size, &written);
  // DOS reports a full disk as a successful but short write. Making it an error here lets Finish
  // discard the partial file.
  if (e == pc::kDosOk && written != size) e = pc::kDosDiskFull;
  return Finish(dos, handle, e);
}

}  // namespace miralux
