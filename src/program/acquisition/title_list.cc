#include "program/acquisition/title_list.h"

#include <algorithm>
#include <cctype>

#include "program/display/national_glyphs.h"
#include "program/files/page_file.h"
#include "program/files/text_lines.h"
#include "program/program.h"

namespace miralux {

std::string TitleListPath(const Settings& settings, const std::string& station) {
  // Named like the station's page files, so a name with a dot still gives a
  // valid file name and the station's page-file deletion takes it along.
  return PageFileFolder(settings, '1') + "\\" + StationFileName(station.substr(0, 6)) + "AP.vtx";
}

PageNumber TitlePage(const TitleEntry& entry) {
  return PageNumber(reinterpret_cast<const char*>(entry.data()) + 1, 3);
}

std::vector<TitleEntry> ParseTitleList(const uint8_t* data, size_t size) {
  const size_t count = std::min<size_t>(size / kTitleEntrySize, kTitleEntryCount);
  std::vector<TitleEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    TitleEntry t;
    std::copy_n(data + i * kTitleEntrySize, kTitleEntrySize, t.begin());
    // A damaged or foreign file: only records that name a page 100..8FF
    // count, and what they show is text: printable codes, and the glyph
    // codes where the titles of a station with letters code page 437
    // lacks keep them.
    const PageNumber page = TitlePage(t);
    const bool digits = std::all_of(page.begin(), page.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
    const uint16_t n = digits ? PageValue(page) : 0;
    if (t[0] != 3 || n < kFirstPageValue || n > kLastPageValue) continue;
    for (int j = 4; j < kTitleEntrySize; ++j) {
      const bool national = std::find(kNationalGlyphCodes.begin(), kNationalGlyphCodes.end(),
                                      t[j]) != kNationalGlyphCodes.end();
      if ((t[j] < 0x20 && !national) || t[j] == 0x7F) t[j] = ' ';
    }
    const uint8_t mark = t[kTitleEntrySize - 1];
    if (!std::isxdigit(mark) || std::islower(mark)) t[kTitleEntrySize - 1] = ' ';
    entries.push_back(t);
  }
  return entries;
}

void TitleListSave(Program& p) {
  std::vector<uint8_t> bytes;
  for (int m = 1; m <= kTitleEntryCount; ++m) {
    const TitleEntry& t = p.acquisition.TitleEntries[m];
    const uint16_t n = PageValue(TitlePage(t));
    if (n >= kFirstPageValue && n <= kLastPageValue) bytes.insert(bytes.end(), t.begin(), t.end());
  }
  pc::Dos& dos = p.machine.dos();
  const std::string path = TitleListPath(p.settings, p.acquisition.CurrentStation);
  const auto size = static_cast<uint32_t>(bytes.size());
  uint16_t error = WriteWholeFile(dos, path, bytes.data(), size);
  if (error == pc::kDosPathNotFound) {
    dos.MakeDirectory(PageFileFolder(p.settings, '1'));
    error = WriteWholeFile(dos, path, bytes.data(), size);
  }
  if (error != pc::kDosOk) ReportSaveError(p);
}

std::vector<TitleEntry> TitleListRead(Program& p, const std::string& station) {
  pc::Dos& dos = p.machine.dos();
  pc::DosHandle handle = 0;
  if (dos.Open(TitleListPath(p.settings, station), pc::DosOpenMode::kRead, &handle) != pc::kDosOk) {
    return {};
  }
  std::vector<uint8_t> bytes(size_t{kTitleEntryCount} * kTitleEntrySize);
  uint32_t read = 0;
  if (dos.Read(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), &read) != pc::kDosOk) {
    read = 0;
  }
  dos.Close(handle);
  return ParseTitleList(bytes.data(), read);
}

}  // namespace miralux
