#include "archive/txt_export.h"

#include "archive/page_cells.h"

namespace archive {

std::string PageText(const std::vector<miralux::PageImage>& subpages) {
  std::string text;
  for (const miralux::PageImage& image : subpages) {
    const PageCells page = DecodePage(image);
    for (int row = 0; row < kPageRows; ++row) text += RowText(page, row) + "\n";
    text += "\n";
  }
  return text;
}

}  // namespace archive
