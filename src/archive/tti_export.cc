#include "archive/tti_export.h"

#include <cstdio>

#include "archive/page_cells.h"
#include "program/display/render_page.h"
#include "program/driver/page_number.h"

namespace archive {
namespace {

constexpr char kEscape = 0x1B;
constexpr int kCarouselSeconds = 8;

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// The row's characters, attributes escaped; empty for a blank row.
std::string RowLine(const miralux::PageImage& image, int row) {
  std::string text;
  bool blank = true;
  for (int column = 0; column < kPageColumns; ++column) {
    const uint8_t code = DisplayedCode(image[row * kPageColumns + column]);
    if (code < 0x20) {
      text += kEscape;
      text += static_cast<char>(code + 0x40);
    } else {
      text += static_cast<char>(code);
    }
    blank = blank && code == ' ';
  }
  return blank ? std::string() : text;
}

}  // namespace

uint16_t TtiPageStatus(const miralux::PageImage& image) {
  const uint8_t* control = &image[miralux::kImageRow25];
  uint16_t status = 0x8000;                                   // transmit
  if (control[3] & 0x08) status |= 0x4000;                    // C4
  status |= (control[5] >> 2) & 0x03;                         // C5 C6
  status |= static_cast<uint16_t>((control[6] & 0x0F) << 2);  // C7..C10
  status |= static_cast<uint16_t>((control[7] & 0x0F) << 6);  // C11..C14
  return status;
}

std::string TtiFile(const std::string& station, uint16_t page,
                    const std::vector<miralux::PageImage>& subpages) {
  std::string file = "DE," + station + " " + miralux::PageText(page) + "\r\n";
  const bool carousel = subpages.size() > 1;
  for (size_t i = 0; i < subpages.size(); ++i) {
    const miralux::PageImage& image = subpages[i];
    char number[16];
    std::snprintf(number, sizeof number, "%03X%02d", page, carousel ? static_cast<int>(i + 1) : 0);
    file += std::string("PN,") + number + "\r\n";
    file += "SC," + miralux::SubcodeText(image) + "\r\n";
    file += "PS," + Hex4(TtiPageStatus(image)) + "\r\n";
    if (carousel) file += "CT," + std::to_string(kCarouselSeconds) + ",T\r\n";
    for (int row = 1; row <= 23; ++row) {
      const std::string line = RowLine(image, row);
      if (!line.empty()) file += "OL," + std::to_string(row) + "," + line + "\r\n";
    }
  }
  return file;
}

}  // namespace archive
