// Made-up page images and home folders for the archive's tests and
// benchmarks: pages as the decoder stores them (bytes with their parity
// bits, row 25 with page, subcode and control nibbles) and the files a home
// folder keeps them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"
#include "program/display/national_sets.h"

namespace archive {

// Teletext bytes (7 bits) of UTF-8 `text` in national sub-set `set`: the
// sub-set's letters at their positions, bytes below 0x20 as the spacing
// attributes they are, anything the sub-set lacks as '?'.
std::string TeletextBytes(const std::string& text, miralux::NationalSet set);

struct FixturePage {
  uint16_t page = 0x100;
  uint16_t subcode = 0;
  miralux::NationalSet set = miralux::NationalSet::kGerman;
  uint16_t control = 0x10;  // C4..C11 as broadcast::HeaderControlBit flags: erase page
  std::string header = "MIRALUX  100  Mo 12.05. 12:00:00";  // columns 8..39
  std::vector<std::string> rows;                            // rows 1..23 as UTF-8 in `set`
};

// The page image the decoder stores for `page` (8-bit mode: bytes with odd
// parity).
miralux::PageImage MakePageImage(const FixturePage& page);

// Puts 7-bit teletext `bytes` into `row` of `image` with their parity bits;
// bytes that have bit 7 set already go in as they are.
void SetRawRow(miralux::PageImage& image, int row, const std::string& bytes);

// The option bits C12..C14 that name `set` in the western group.
uint8_t NationalOptionOf(miralux::NationalSet set);

// An empty folder for one test, named after it and the process, in the
// temporary folder.
std::filesystem::path FreshTestFolder(const std::string& test_name);

// Writes a setup file whose page file directory is the home folder itself.
void WriteFixtureSetup(const std::filesystem::path& home);
// Writes TELE<m>/<station><nn>.vtx under `home`.
void WriteFixturePageFile(const std::filesystem::path& home, const std::string& station,
                          uint16_t page, const std::vector<miralux::PageImage>& records);

}  // namespace archive
