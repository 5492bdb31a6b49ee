#include "archive/html_export.h"

#include <gtest/gtest.h>

#include "archive/page_fixtures.h"

namespace archive {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::array<Cell, kPageColumns> RowOf(const std::string& text) {
  FixturePage fixture;
  fixture.rows = {text};
  return DecodePage(MakePageImage(fixture)).rows[1];
}

TEST(HtmlExportTest, PageNumbersInARow) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, uint16_t>> mentions;  // first column, page
  };
  const Case cases[] = {
      {"Sport 500 Wetter 400", {{6, 0x500}, {17, 0x400}}},
      {"Nachr.200", {{6, 0x200}}},
      {"1234 099 900 12.05.", {}},
      {"Seite 888", {{6, 0x888}}},
      {"\x01"
       "150"
       "\x02"
       "151",
       {{1, 0x150}, {5, 0x151}}},
  };
  for (const Case& c : cases) {
    const auto found = PageMentions(RowOf(c.text));
    ASSERT_EQ(found.size(), c.mentions.size()) << c.text;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].first, c.mentions[i].first) << c.text;
      EXPECT_EQ(found[i].last, c.mentions[i].first + 2) << c.text;
      EXPECT_EQ(found[i].page, c.mentions[i].second) << c.text;
    }
  }
}

TEST(HtmlExportTest, APageWithItsSubpagesLinksAndHiddenAnswers) {
  std::vector<miralux::PageImage> subpages;
  for (uint16_t s = 1; s <= 2; ++s) {
    FixturePage fixture;
    fixture.page = 0x150;
    fixture.subcode = s;
    fixture.rows.assign(23, "");
    fixture.rows[0] = "\x0D\x03R<ätsel> & mehr";
    fixture.rows[4] =
        "Frage: 2+2?  \x18"
        "Antwort 4";
    fixture.rows[6] = "\x12\x7F\x1A\x7F";
    fixture.rows[22] = "Index 100 Sport 500 hier 150 fehlt 777";
    subpages.push_back(MakePageImage(fixture));
  }
  const HtmlStation station{"MIRA", "MIRA", {0x100, 0x150, 0x500}};
  const std::string html = HtmlPage(station, 0x150, subpages);

  EXPECT_EQ(Count(html, "<section class=\"tt\""), 2u);
  EXPECT_NE(html.find("id=\"s2\" data-subcode=\"0002\""), std::string::npos);
  // 24 rows, one of them tall over the next.
  EXPECT_EQ(Count(html, "<div class=\"r"), 2u * 23);
  EXPECT_EQ(Count(html, "<div class=\"r dh\">"), 2u);
  EXPECT_NE(html.find("R&lt;ätsel&gt; &amp; mehr"), std::string::npos);
  // Links to the pages in the export, not to itself or to missing ones.
  EXPECT_EQ(Count(html, "<a href=\"100.html\">100</a>"), 2u);
  EXPECT_EQ(Count(html, "<a href=\"500.html\">500</a>"), 2u);
  EXPECT_EQ(Count(html, "150.html\">150</a>"), 0u);
  EXPECT_EQ(Count(html, "777.html"), 0u);
  EXPECT_NE(html.find("<a rel=\"prev\" href=\"100.html\">"), std::string::npos);
  EXPECT_NE(html.find("<a rel=\"next\" href=\"500.html\">"), std::string::npos);
  // The answer is text, behind the reveal control.
  EXPECT_NE(html.find("<span class=\"cc\"> Antwort 4"), std::string::npos);
  EXPECT_NE(html.find("<input type=\"checkbox\" id=\"reveal\">"), std::string::npos);
  EXPECT_NE(html.find("<i class=\"m63\"></i>"), std::string::npos);
  EXPECT_NE(html.find("<i class=\"s63\"></i>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#s2\">2</a>"), std::string::npos);
}

TEST(HtmlExportTest, StyleHasAMaskForEveryMosaicAndTheScreensColours) {
  const std::string css = HtmlStyle(ScreenLook{});
  for (int blocks = 1; blocks < 64; ++blocks) {
    EXPECT_EQ(Count(css, ".m" + std::to_string(blocks) + "{"), 1u) << blocks;
    EXPECT_EQ(Count(css, ".s" + std::to_string(blocks) + "{"), 1u) << blocks;
  }
  // The solid contiguous mosaic fills the whole 9-dot cell in one rectangle.
  EXPECT_NE(css.find(".m63{-webkit-mask-image:url(\"data:image/svg+xml,%3Csvg "
                     "xmlns='http://www.w3.org/2000/svg' viewBox='0 0 9 16' "
                     "preserveAspectRatio='none' shape-rendering='crispEdges'%3E%3Cpath "
                     "d='M0 0h9v16h-9z'/%3E"),
            std::string::npos);
  EXPECT_NE(css.find(".f3{color:#ffff55}.b3{background:#aaaa00}"), std::string::npos);
  EXPECT_NE(HtmlStyle(ScreenLook{true, false}).find(".b3{background:#ffff55}"), std::string::npos);
  EXPECT_NE(HtmlStyle(ScreenLook{false, true}).find("viewBox='0 0 8 16'"), std::string::npos);
}

TEST(HtmlExportTest, FirstWordsSkipTheHeaderAndBlankRows) {
  FixturePage fixture;
  fixture.rows = {"", "\x03  Wetter   in \x02 Europa  ", "more"};
  EXPECT_EQ(FirstWords(MakePageImage(fixture)), "Wetter in Europa");
}

}  // namespace
}  // namespace archive
