/*
 * Turns a page number and a station into a path and moves page images between a PageStore and that
 * file as raw records. Saving checks the page number, limits the count and writes the whole file;
 * what finally fails goes to ReportSaveError. Loading builds its path with the same functions, so
 * both sides agree on names, and it shows failure only as a count of zero.
 */
#include "program/files/page_file.h"

#include <algorithm>

#include "program/files/text_lines.h"
#include "program/program.h"
#include "program/ui/texts.h"

namespace miralux {
namespace {

// Magazine 1 to 8, then two hexadecimal digits in capitals: "1A5" passes, "1a5" and "0FF" do not.
bool IsSavablePage(const PageNumber& page) {
  if (page.size() != 3 || page[0] < '1' || page[0] > '8') return false;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  return hex(page[1]) && hex(page[2]);
}

}  // namespace

std::string PageFileFolder(const Settings& settings, char magazine) {
  std::string folder = settings.PageFileDirectory;
  // A drive's root ("C:\") already ends in a separator.
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder + "TELE" + magazine;
}

std::string StationFileName(const std::string& station) {
  std::string name = station;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '.' || c == ' '; }, '_');
  return name;
}

std::string PageFileName(const PageNumber& page, const std::string& station) {
  // The magazine digit is left out because the folder carries it: "1A5" of ARD gives ARDA5.vtx.
  return StationFileName(station) + page.substr(1, 2) + ".vtx";
}

std::string PageFilePath(const Settings& settings, const PageNumber& page,
                         const std::string& station) {
  return PageFileFolder(settings, page.empty() ? '?' : page[0]) + "\\" +
         PageFileName(page, station);
}

void ReportSaveError(Program& p) {
  if (p.files.SaveErrorReported) return;
  // Set first: the box waits for a key, and the acquisition that runs
  // meanwhile may fail to save again.
  p.files.SaveErrorReported = true;
  ShowError(p, 46, 8, 20);  // a page could not be saved
}

void PageFileSave(Program& p, int k, const PageNumber& page, uint16_t n) {
  if (k < 0 || k >= kAcquisitionMemories) return;
  PageFileSaveStore(p, p.acquisition.MemoryStore[k], page, n);
}

void PageFileSaveStore(Program& p, PageStore& store, const PageNumber& page, uint16_t n) {
  if (!IsSavablePage(page)) return;
  n = std::min(n, store.size());
  // With no slots to write, an older file stays instead of being replaced by an empty one.
  if (n == 0) return;
  pc::Dos& dos = p.machine.dos();
  const std::string path = PageFilePath(p.settings, page, p.acquisition.CurrentStation);
  const uint32_t size = uint32_t{n} * kPageImageSize;
  uint16_t error = WriteWholeFile(dos, path, store.data(), size);
  // Only a missing folder earns a second try. If the folder cannot be made either, the second
  // write fails too and its error is the one reported.
  if (error == pc::kDosPathNotFound) {
    dos.MakeDirectory(PageFileFolder(p.settings, page[0]));
    error = WriteWholeFile(dos, path, store.data(), size);
  }
  if (error != pc::kDosOk) ReportSaveError(p);
}

void PageFileLoad(Program& p, const PageNumber& page, const std::string& station, PageStore& buffer,
                  uint16_t& count) {
  count = 0;
  if (page.size() != 3) return;
  pc::Dos& dos = p.machine.dos();
  pc::DosHandle handle = 0;
  if (dos.Open(PageFilePath(p.settings, page, station), pc::DosOpenMode::kRead, &handle) !=
      pc::kDosOk) {
    return;
  }
  uint32_t size = 0;
  if (dos.Size(handle, &size) == pc::kDosOk) {
    // Bytes of an incomplete last record are ignored.
    const uint32_t records =
        std::min<uint32_t>({size / kPageImageSize, p.acquisition.SubpageCapacity, buffer.size()});
    uint32_t read = 0;
    if (records > 0 &&
        dos.Read(handle, buffer.data(), records * kPageImageSize, &read) == pc::kDosOk) {
      // Counted from the bytes that arrived, so a short read yields only the records it filled.
      count = static_cast<uint16_t>(read / kPageImageSize);
    }
  }
  dos.Close(handle);
}

}  // namespace miralux
