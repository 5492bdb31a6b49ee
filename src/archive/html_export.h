// Pages as a static web site that works from file://, offline:
//
//   index.html            the stations
//   miralux.css           colours, cell grid, mosaics (drawn from the
//                         program's own glyphs as masks), flash, reveal
//   miralux.js            keys: three digits open a page, arrows step
//                         subpages and pages, R reveals
//   <station>/index.html  the station's pages with their titles
//   <station>/pages.js    the page numbers the station has in the export
//   <station>/<page>.html one page with all its subpages
//
// Text is real text in the page's letters; every cell is one grid place, so
// the page keeps its shape whatever font the browser has.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "archive/page_cells.h"
#include "archive/page_picture.h"
#include "program/acquisition/acquisition_state.h"

namespace archive {

// What a page of a station links to.
struct HtmlStation {
  std::string name;
  std::string folder;        // the station's folder in the export
  std::set<uint16_t> pages;  // pages of the station in the export
};

// Where a page number stands in a row: columns [first, last] name `page`.
struct PageMention {
  int first = 0, last = 0;
  uint16_t page = 0;
};
// The three-digit page numbers 100..899 a row of cells shows in letters.
std::vector<PageMention> PageMentions(const std::array<Cell, kPageColumns>& row);

std::string HtmlPage(const HtmlStation& station, uint16_t page,
                     const std::vector<miralux::PageImage>& subpages);

// One line of a station's page list: the page and its title.
struct HtmlListEntry {
  uint16_t page = 0;
  std::string title;
};
std::string HtmlStationIndex(const HtmlStation& station, const std::vector<HtmlListEntry>& entries);
std::string HtmlPageList(const std::set<uint16_t>& pages);

struct HtmlSiteEntry {
  std::string name, folder;
  size_t pages = 0;
};
std::string HtmlSiteIndex(const std::vector<HtmlSiteEntry>& stations);

std::string HtmlStyle(const ScreenLook& look);
std::string HtmlScript();

// A page's title when the title list has none: the first words of its first
// subpage below the header.
std::string FirstWords(const miralux::PageImage& image);

}  // namespace archive
