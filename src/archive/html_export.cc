#include "archive/html_export.h"

#include <algorithm>

#include "host/glyphs.h"
#include "program/display/render_page.h"
#include "program/driver/page_number.h"

namespace archive {
namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void AppendLetter(char32_t letter, std::string& out) {
  switch (letter) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      host::AppendUtf8(letter == 0 ? U' ' : letter, out);
  }
}

bool IsDigitCell(const Cell& cell) {
  return cell.mosaic < 0 && cell.height != CellHeight::kBottom && cell.letter >= U'0' &&
         cell.letter <= U'9';
}

// Cells that can share one run: the same look, and letters or mosaics.
struct RunKey {
  uint8_t foreground, background;
  bool flash, conceal, tall, mosaic;
  bool operator==(const RunKey&) const = default;
};

RunKey KeyOf(const Cell& cell) {
  return RunKey{
      cell.foreground, cell.background, cell.flash, cell.conceal, cell.height == CellHeight::kTop,
      cell.mosaic > 0};
}

void AppendCell(const Cell& cell, std::string& out) {
  if (cell.mosaic > 0) {
    out += cell.separated ? "<i class=\"s" : "<i class=\"m";
    out += std::to_string(cell.mosaic) + "\"></i>";
  } else if (cell.mosaic == 0 || cell.height == CellHeight::kBottom) {
    out += ' ';
  } else {
    AppendLetter(cell.letter, out);
  }
}

void AppendRow(const std::array<Cell, kPageColumns>& cells, const std::vector<PageMention>& links,
               std::string& out) {
  // Runs break where a link starts or ends, so that a link lies in one run.
  std::array<int, kPageColumns + 1> link_at;
  link_at.fill(-1);
  std::array<bool, kPageColumns + 1> cut{};
  for (size_t i = 0; i < links.size(); ++i) {
    link_at[links[i].first] = static_cast<int>(i);
    cut[links[i].first] = cut[links[i].last + 1] = true;
  }
  int column = 0;
  while (column < kPageColumns) {
    const RunKey key = KeyOf(cells[column]);
    int end = column + 1;
    while (end < kPageColumns && !cut[end] && KeyOf(cells[end]) == key) ++end;
    out += "<span class=\"f" + std::to_string(key.foreground) + " b" +
           std::to_string(key.background) + " w" + std::to_string(end - column);
    if (key.tall) out += " d";
    if (key.mosaic) out += " g";
    out += "\">";
    const int link = link_at[column];
    const bool linked = link >= 0 && links[link].last < end;
    if (linked) out += "<a href=\"" + miralux::PageText(links[link].page) + ".html\">";
    if (key.flash) out += "<span class=\"fl\">";
    if (key.conceal) out += "<span class=\"cc\">";
    for (int c = column; c < end; ++c) AppendCell(cells[c], out);
    if (key.conceal) out += "</span>";
    if (key.flash) out += "</span>";
    if (linked) out += "</a>";
    out += "</span>";
    column = end;
  }
}

std::string Head(const std::string& title, const std::string& root) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         Escape(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + root +
         "miralux.css\">\n</head>\n";
}

const char kGoBox[] =
    "<input id=\"go\" inputmode=\"numeric\" maxlength=\"3\" size=\"3\" "
    "placeholder=\"100\" aria-label=\"Page number\"><output id=\"note\"></output>";

}  // namespace

std::vector<PageMention> PageMentions(const std::array<Cell, kPageColumns>& row) {
  std::vector<PageMention> found;
  int column = 0;
  while (column < kPageColumns) {
    if (!IsDigitCell(row[column])) {
      ++column;
      continue;
    }
    int end = column;
    while (end < kPageColumns && IsDigitCell(row[end])) ++end;
    if (end - column == 3 && row[column].letter >= U'1' && row[column].letter <= U'8') {
      const auto digit = [&](int c) { return static_cast<uint16_t>(row[c].letter - U'0'); };
      found.push_back(
          {column, end - 1,
           static_cast<uint16_t>(digit(column) << 8 | digit(column + 1) << 4 | digit(column + 2))});
    }
    column = end;
  }
  return found;
}

std::string HtmlPage(const HtmlStation& station, uint16_t page,
                     const std::vector<miralux::PageImage>& subpages) {
  const std::string number = miralux::PageText(page);
  std::string out = Head(station.name + " " + number, "../");
  out += "<body data-page=\"" + number + "\">\n<input type=\"checkbox\" id=\"reveal\">\n<nav>";
  out += "<a href=\"index.html\">" + Escape(station.name) + "</a> ";
  auto here = station.pages.find(page);
  if (here != station.pages.end() && here != station.pages.begin()) {
    const std::string before = miralux::PageText(*std::prev(here));
    out += "<a rel=\"prev\" href=\"" + before + ".html\">&#9664; " + before + "</a> ";
  }
  out += "<b>" + number + "</b> ";
  if (here != station.pages.end() && std::next(here) != station.pages.end()) {
    const std::string after = miralux::PageText(*std::next(here));
    out += "<a rel=\"next\" href=\"" + after + ".html\">" + after + " &#9654;</a> ";
  }
  out += kGoBox;
  if (subpages.size() > 1) {
    out += " <span class=\"subs\">";
    for (size_t i = 1; i <= subpages.size(); ++i) {
      const std::string n = std::to_string(i);
      out += "<a href=\"#s" + n + "\">" + n + "</a> ";
    }
    out += "</span>";
  }
  out += " <label for=\"reveal\">Reveal</label></nav>\n<main>\n";
  for (size_t i = 0; i < subpages.size(); ++i) {
    const PageCells cells = DecodePage(subpages[i]);
    out += "<section class=\"tt\" id=\"s" + std::to_string(i + 1) + "\" data-subcode=\"" +
           miralux::SubcodeText(subpages[i]) + "\">\n";
    for (int row = 0; row < kPageRows; ++row) {
      std::vector<PageMention> links;
      // The header names the page itself.
      if (row > 0) {
        for (const PageMention& m : PageMentions(cells.rows[row])) {
          if (station.pages.count(m.page) && m.page != page) links.push_back(m);
        }
      }
      out += cells.double_height[row] ? "<div class=\"r dh\">" : "<div class=\"r\">";
      AppendRow(cells.rows[row], links, out);
      out += "</div>\n";
      if (cells.double_height[row]) ++row;  // the row below is the lower half
    }
    out += "</section>\n";
  }
  out +=
      "</main>\n<script src=\"pages.js\"></script>\n<script src=\"../miralux.js\"></script>\n"
      "</body></html>\n";
  return out;
}

std::string HtmlStationIndex(const HtmlStation& station,
                             const std::vector<HtmlListEntry>& entries) {
  std::string out = Head(station.name, "../");
  out += "<body class=\"list\">\n<nav><a href=\"../index.html\">Stations</a> <b>" +
         Escape(station.name) + "</b> " + kGoBox + "</nav>\n<main><table>\n";
  for (const HtmlListEntry& e : entries) {
    const std::string number = miralux::PageText(e.page);
    out += "<tr><td><a href=\"" + number + ".html\">" + number + "</a></td><td>" + Escape(e.title) +
           "</td></tr>\n";
  }
  out +=
      "</table></main>\n<script src=\"pages.js\"></script>\n<script src=\"../miralux.js\">"
      "</script>\n</body></html>\n";
  return out;
}

std::string HtmlPageList(const std::set<uint16_t>& pages) {
  std::string out = "window.MIRALUX_PAGES = [";
  for (uint16_t page : pages) out += "\"" + miralux::PageText(page) + "\",";
  if (!pages.empty()) out.pop_back();
  return out + "];\n";
}

std::string HtmlSiteIndex(const std::vector<HtmlSiteEntry>& stations) {
  std::string out = Head("Teletext archive", "");
  out += "<body class=\"list\">\n<nav><b>Stations</b></nav>\n<main><table>\n";
  for (const HtmlSiteEntry& s : stations) {
    out += "<tr><td><a href=\"" + Escape(s.folder) + "/index.html\">" +
           Escape(s.name.empty() ? "(no station name)" : s.name) + "</a></td><td>" +
           std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages") + "</td></tr>\n";
  }
  return out + "</table></main>\n</body></html>\n";
}

std::string FirstWords(const miralux::PageImage& image) {
  const PageCells cells = DecodePage(image);
  for (int row = 1; row < kPageRows; ++row) {
    std::string words;
    bool blank = false;
    for (char c : RowText(cells, row)) {
      if (c == ' ') {
        blank = !words.empty();
        continue;
      }
      if (blank) words += ' ';
      blank = false;
      words += c;
    }
    if (!words.empty()) return words;
  }
  return "";
}

}  // namespace archive
