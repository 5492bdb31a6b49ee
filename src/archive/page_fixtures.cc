#include "archive/page_fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "broadcast/parity.h"
#include "program/setup/setup_file.h"

namespace archive {

namespace fs = std::filesystem;

std::string TeletextBytes(const std::string& text, miralux::NationalSet set) {
  std::string bytes;
  const miralux::NationalLetters& letters = miralux::LettersOf(set);
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    char code = '?';
    for (int p = 0; p < miralux::kNationalPositionCount; ++p) {
      if (letters[p] == c) code = static_cast<char>(miralux::kNationalPositions[p]);
    }
    if (code == '?' && c <= 0x7F && miralux::NationalPosition(static_cast<uint8_t>(c)) < 0)
      code = static_cast<char>(c);
    bytes += code;
  }
  return bytes;
}

void SetRawRow(miralux::PageImage& image, int row, const std::string& bytes) {
  for (size_t c = 0; c < 40; ++c) {
    const auto b = c < bytes.size() ? static_cast<uint8_t>(bytes[c]) : uint8_t{' '};
    image[row * 40 + c] = b >= 0x80 ? b : broadcast::AddOddParity(b);
  }
}

uint8_t NationalOptionOf(miralux::NationalSet set) {
  for (uint8_t option = 0; option < 8; ++option) {
    if (miralux::NationalSetFor(0, option) == set) return option;
  }
  return 0;
}

miralux::PageImage MakePageImage(const FixturePage& page) {
  miralux::PageImage image;
  image.fill(' ');
  const std::string marker = " M1 " + std::to_string(page.page >> 8) + "   ";
  for (int c = 0; c < 8; ++c) image[c] = static_cast<uint8_t>(marker[c]);
  for (size_t c = 0; c < 32; ++c)
    image[8 + c] = broadcast::AddOddParity(c < page.header.size() ? page.header[c] : ' ');
  for (size_t r = 0; r < page.rows.size() && r < 23; ++r) {
    const std::string bytes = TeletextBytes(page.rows[r], page.set);
    for (size_t c = 0; c < 40; ++c) {
      image[(r + 1) * 40 + c] =
          broadcast::AddOddParity(c < bytes.size() ? static_cast<uint8_t>(bytes[c]) : ' ');
    }
  }
  uint8_t* control = &image[miralux::kImageRow25];
  const uint16_t s = page.subcode, bits = page.control;
  const uint8_t option = NationalOptionOf(page.set);
  control[0] = page.page & 0x0F;
  control[1] = (page.page >> 4) & 0x0F;
  control[2] = s & 0x0F;
  control[3] = static_cast<uint8_t>(((s >> 4) & 0x07) | ((bits & 0x10) ? 0x08 : 0));
  control[4] = (s >> 7) & 0x0F;
  control[5] = static_cast<uint8_t>(((s >> 11) & 0x03) | ((bits >> 5) & 0x03) << 2);
  control[6] = (bits >> 7) & 0x0F;
  control[7] = static_cast<uint8_t>(((bits >> 11) & 0x01) | ((option >> 2) & 1) << 1 |
                                    ((option >> 1) & 1) << 2 | (option & 1) << 3);
  control[8] = static_cast<uint8_t>((page.page >> 8) & 0x07);
  control[9] = 0;
  return image;
}

fs::path FreshTestFolder(const std::string& test_name) {
  const fs::path folder =
      fs::temp_directory_path() / ("miralux-" + test_name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void WriteFixtureSetup(const fs::path& home) {
  miralux::Settings settings;
  settings.PageFileDirectory = "C:\\";
  std::ofstream out(home / "setup.vtx", std::ios::binary);
  for (const std::string& line : miralux::SetupFileLines(settings)) out << line << "\r\n";
}

void WriteFixturePageFile(const fs::path& home, const std::string& station, uint16_t page,
                          const std::vector<miralux::PageImage>& records) {
  const fs::path folder = home / ("TELE" + std::to_string(page >> 8));
  fs::create_directories(folder);
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", page & 0xFF);
  std::ofstream out(folder / (station + digits + ".vtx"), std::ios::binary);
  for (const miralux::PageImage& record : records)
    out.write(reinterpret_cast<const char*>(record.data()), record.size());
}

}  // namespace archive
