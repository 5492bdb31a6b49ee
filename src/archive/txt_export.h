// Pages as UTF-8 text for scripts: every subpage as its 24 rows, one a line,
// followed by an empty line. Letters are those of the page's national
// sub-set; spacing attributes, mosaics and the lower halves of
// double-height rows are blanks, and blanks at the end of a row are left out.
#pragma once

#include <string>
#include <vector>

#include "program/acquisition/acquisition_state.h"

namespace archive {

std::string PageText(const std::vector<miralux::PageImage>& subpages);

}  // namespace archive
