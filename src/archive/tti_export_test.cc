#include "archive/tti_export.h"

#include <gtest/gtest.h>

#include "archive/page_cells.h"
#include "archive/page_fixtures.h"
#include "archive/tti_test_reader.h"
#include "broadcast/packet_format.h"

namespace archive {
namespace {

using testing::ReadTti;

TEST(TtiExportTest, EverySubpageReadsBackWithRowsSubcodeAndStatus) {
  std::vector<miralux::PageImage> subpages;
  for (uint16_t s = 1; s <= 3; ++s) {
    FixturePage fixture;
    fixture.page = 0x1A5;
    fixture.subcode = s;
    fixture.set = miralux::NationalSet::kCzechSlovak;
    fixture.control =
        s == 2 ? broadcast::kErasePage | broadcast::kNewsflash : broadcast::kUpdateIndicator;
    fixture.rows = {
        "\x01\x0D"
        "Počasí " +
            std::to_string(s),
        "",
        "\x17\x1A\x7F\x35\x1E\x18"
        "skryto"};
    subpages.push_back(MakePageImage(fixture));
  }
  const auto file = ReadTti(TtiFile("ČT", 0x1A5, subpages));
  EXPECT_TRUE(file.problems.empty()) << file.problems.front();
  EXPECT_EQ(file.description, "ČT 1A5");
  ASSERT_EQ(file.subpages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& sub = file.subpages[i];
    EXPECT_EQ(sub.page_number, "1A50" + std::to_string(i + 1));
    EXPECT_EQ(sub.subcode, i + 1);
    EXPECT_EQ(sub.cycle_seconds, 8);
    for (int row = 1; row <= 23; ++row) {
      std::string stored;
      for (int c = 0; c < 40; ++c)
        stored += static_cast<char>(DisplayedCode(subpages[i][row * 40 + c]));
      EXPECT_EQ(sub.rows[row], stored) << "subpage " << i + 1 << " row " << row;
    }
  }
  // Bit 15 transmit, 14 erase (C4), 0 newsflash (C5), 3 update (C8), and the
  // Czech option: C12 C13 C14 = 1 1 0 in bits 7, 8, 9.
  EXPECT_EQ(file.subpages[0].status, 0x8000 | 0x0008 | 0x0180);
  EXPECT_EQ(file.subpages[1].status, 0x8000 | 0x4000 | 0x0001 | 0x0180);
}

TEST(TtiExportTest, ASinglePageHasSubpageZeroAndNoCycle) {
  FixturePage fixture;
  fixture.page = 0x888;
  fixture.control = broadcast::kMagazineSerial | broadcast::kSubtitle;
  fixture.rows.assign(23, "");
  fixture.rows[21] = "Untertitel";
  const auto file = ReadTti(TtiFile("ARD", 0x888, {MakePageImage(fixture)}));
  ASSERT_EQ(file.subpages.size(), 1u);
  EXPECT_EQ(file.subpages[0].page_number, "88800");
  EXPECT_EQ(file.subpages[0].cycle_seconds, 0);
  // Serial (C11) in bit 6, subtitle (C6) in bit 1, German C14 in bit 9.
  EXPECT_EQ(file.subpages[0].status, 0x8000 | 0x0040 | 0x0002 | 0x0200 | 0x4000 * 0);
  EXPECT_EQ(file.subpages[0].rows[22].substr(0, 10), "Untertitel");
  EXPECT_EQ(file.subpages[0].rows[5], std::string(40, ' '));
}

}  // namespace
}  // namespace archive
