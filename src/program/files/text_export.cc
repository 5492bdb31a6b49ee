/*
 * Appends subpages as plain text to a DOS file. The dialog asks for a name, falls back to the
 * previous one if the field was emptied, and passes the result to the export. The export turns one
 * subpage at a time into text in work image 1 and writes it row by row, so whatever that image
 * held is lost.
 */
#include "program/files/text_export.h"

#include "program/files/output_notice.h"
#include "program/files/printing.h"
#include "program/program.h"
#include "program/ui/fields.h"
#include "program/ui/menus.h"
#include "program/ui/texts.h"
#include "program/ui/windows.h"

namespace miralux {

namespace {

constexpr int kTextRows = 24;
constexpr int kRowLength = 40;

bool StartsAboveBlank(const std::string& s) {
  // The cast keeps characters from 0x80 up positive where char is signed, so a name starting with
  // one counts as text.
  return !s.empty() && static_cast<uint8_t>(s[0]) > ' ';
}

// Appending needs an existing file; a missing one is created.
uint16_t OpenForAppend(pc::Dos& dos, const std::string& fileName, pc::DosHandle& handle) {
  uint16_t error = dos.Append(fileName, &handle);
  if (error == pc::kDosFileNotFound || error == pc::kDosPathNotFound)
    error = dos.Create(fileName, &handle);
  return error;
}

}  // namespace

bool TextExport(Program& p, const std::string& fileName, uint16_t count) {
  pc::Dos& dos = p.machine.dos();
  pc::DosHandle handle = 0;
  if (OpenForAppend(dos, fileName, handle) != pc::kDosOk) {
    // A read-only file, a folder, a name DOS refuses: say so and go on.
    ShowError(p, 48, 18, 21);
    return false;
  }
  bool ok = true;
  for (uint16_t i = 1; i <= count && ok; ++i) {
    PageAsText(p, i, 1);
    const PageImage& text = p.acquisition.WorkImages[1];
    for (int row = 0; row < kTextRows && ok; ++row) {
      // Row r covers bytes r * 40 to r * 40 + 39; the last row, 23, ends at byte 959.
      std::string line(text.begin() + row * kRowLength, text.begin() + (row + 1) * kRowLength);
      const size_t end = line.find_last_not_of(' ');
      // npos means a row of blanks. It becomes an empty line and is not dropped, so a subpage
      // keeps its 24 lines.
      line.erase(end == std::string::npos ? 0 : end + 1);
      ok = dos.WriteLine(handle, line) == pc::kDosOk;
    }
    if (ok) ok = dos.WriteLine(handle, "") == pc::kDosOk;
  }
  // Close runs after a failed write too, and its own error also makes the export fail.
  if (dos.Close(handle) != pc::kDosOk) ok = false;
  // A full disk: the pages written before stay in the file.
  if (!ok) ShowError(p, 48, 18, 21);
  return ok;
}

void TextExportDialog(Program& p, std::string& fileName, const PageNumber& page, uint16_t count) {
  const std::string old = fileName;
  WindowHandle w = OpenWindow(p, 47, 12, 32, 3, 15, 3, 2, 2);
  WriteFrameText(p, w, 1, MenuText(p, 273));
  if (StartsAboveBlank(old)) WriteFrameText(p, w, 4, old);
  KeyCode key = 0;
  EditText(p, w, 1, 28, 14, fileName, key);
  if (key == kKeyEnter) {
    // For a name of blanks npos + 1 wraps to 0, which erases the whole string.
    fileName.erase(fileName.find_last_not_of(' ') + 1);
    if (!StartsAboveBlank(fileName) && StartsAboveBlank(old)) fileName = old;
    bool exported = false;
    if (StartsAboveBlank(fileName))
      exported = TextExport(p, fileName, count);
    else
      ShowError(p, 48, 18, 5);
    CloseWindow(p, w);
    if (exported) ShowExportNotice(p, fileName);
    return;
  }
  CloseWindow(p, w);
}

}  // namespace miralux
