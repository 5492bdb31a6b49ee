#include "program/acquisition/fast_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "program/acquisition/acquisition_test_rig.h"
#include "program/acquisition/page_store.h"
#include "program/hardware/decoder.h"

namespace miralux {
namespace {

using testing::AcquisitionRig;
using testing::ScriptedPage;

std::vector<std::string> Rows(const std::string& text, int count = 3) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back(text + " row " + std::to_string(i));
  return rows;
}

std::vector<char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int SubcodeOfRecord(const std::vector<char>& file, int i) {
  const char* row25 = file.data() + i * kPageImageSize + kImageRow25;
  return (row25[2] & 0x0F) + 10 * (row25[3] & 0x07);
}

// All 13 bits of the subcode of record i.
uint16_t SubcodeOf(const std::vector<char>& file, int i) {
  const auto* row25 =
      reinterpret_cast<const uint8_t*>(file.data()) + i * kPageImageSize + kImageRow25;
  return static_cast<uint16_t>((row25[2] & 0x0F) | (row25[3] & 0x07) << 4 | (row25[4] & 0x0F) << 7 |
                               (row25[5] & 0x03) << 11);
}

// Row `row` of record i without parity bits.
std::string RowOfRecord(const std::vector<char>& file, int i, int row) {
  std::string text;
  for (int k = 0; k < 40; ++k)
    text += static_cast<char>(file[i * kPageImageSize + row * 40 + k] & 0x7F);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void StartFast(AcquisitionRig& rig) {
  Program& p = rig.program();
  p.files.StationTable[1].name = "TESTTV";
  p.settings.FastCollection = true;
  ASSERT_TRUE(AcquisitionInit(p, true));
  p.acquisition.BttDue = false;
  p.acquisition.BttAutoRefresh = false;
}

std::filesystem::path PageFile(AcquisitionRig& rig, const std::string& page) {
  return rig.home() / ("TELE" + page.substr(0, 1)) / ("TESTTV" + page.substr(1) + ".vtx");
}

// Every record of the file holds the rows of the one transmission its
// subcode names, whole.
void ExpectWholeSubpages(const std::vector<char>& file, const std::string& text_of_subpage_prefix) {
  for (size_t i = 0; i < file.size() / kPageImageSize; ++i) {
    const int s = SubcodeOfRecord(file, static_cast<int>(i));
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(RowOfRecord(file, static_cast<int>(i), row),
                text_of_subpage_prefix + std::to_string(s) + " row " + std::to_string(row))
          << "record " << i << " row " << row;
    }
  }
}

TEST(FastCollectionTest, CollectsSinglePagesAndARotatingCarouselFromHeldCaptures) {
  // Magazines 1 and 2; page 150 rotates through three subpages, one a step.
  std::vector<ScriptedPage> cycle;
  for (uint16_t s = 1; s <= 3; ++s) {
    cycle.push_back({1, 0x00, 0, Rows("index")});
    cycle.push_back({1, 0x50, s, Rows("carousel " + std::to_string(s))});
    cycle.push_back({2, 0x00, 0, Rows("two")});
    cycle.push_back({1, 0x01, 0, Rows("news")});
    cycle.push_back({2, 0x10, 0, Rows("weather")});
  }
  AcquisitionRig rig(cycle);
  StartFast(rig);
  Program& p = rig.program();
  ASSERT_TRUE(rig.PollUntil(
      [&] {
        return ReadFile(PageFile(rig, "150")).size() == 3u * kPageImageSize &&
               std::filesystem::exists(PageFile(rig, "210"));
      },
      30));
  for (const char* page : {"100", "101", "200", "210"})
    EXPECT_EQ(ReadFile(PageFile(rig, page)).size(), 1u * kPageImageSize) << page;
  const auto carousel = ReadFile(PageFile(rig, "150"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SubcodeOfRecord(carousel, i), i + 1);
  ExpectWholeSubpages(carousel, "carousel ");
  EXPECT_EQ(RowOfRecord(ReadFile(PageFile(rig, "101")), 0, 2), "news row 2");
  // An unknown kind already belongs to the pages with subpages and stays.
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x150)], kKindUnknown);
  EXPECT_EQ(p.acquisition.PageTypeTable[PageTableIndex(0x101)], kKindSinglePage);
  // Held pages already filed are looked at, not read again.
  EXPECT_GT(p.fast.capturesSkipped, 0u);
  EXPECT_EQ(p.fast.readsDiscarded, 0u);
  // Nothing is ever filed under a wildcard.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(rig.home()))
    EXPECT_EQ(entry.path().filename().string().find('*'), std::string::npos) << entry.path();
}

// The subcode of a subpage numbered by the time of day hh:mm.
uint16_t TimeSubcode(int hours, int minutes) {
  return static_cast<uint16_t>((hours / 10) << 11 | (hours % 10) << 7 | (minutes / 10) << 4 |
                               (minutes % 10));
}

TEST(FastCollectionTest, CarouselsAreFiledSubpageBySubpageWithNothingInTheGaps) {
  struct Case {
    const char* name;
    std::vector<uint16_t> subcodes;  // in transmission order
  } cases[] = {
      // Subcode gaps: subpage 2 is never sent.
      {"gaps", {1, 3, 4}},
      // A page that only ever carries subcode 5.
      {"only five", {5}},
      // Numbered beyond the store's slots, and by times of day.
      {"beyond the slots", {1, 0x34, 2}},
      {"times of day",
       {TimeSubcode(8, 0), TimeSubcode(12, 0), TimeSubcode(18, 30), TimeSubcode(22, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptedPage> cycle;
    for (uint16_t s : c.subcodes) {
      cycle.push_back({1, 0x60, s, Rows("sub " + std::to_string(s))});
      cycle.push_back({1, 0x00, 0, Rows("index")});
      cycle.push_back({1, 0x01, 0, Rows("news")});
    }
    AcquisitionRig rig(cycle);
    StartFast(rig);
    // Filed as far as it has come, and the file grows as subpages come.
    ASSERT_TRUE(rig.PollUntil(
        [&] { return ReadFile(PageFile(rig, "160")).size() == c.subcodes.size() * kPageImageSize; },
        30))
        << ReadFile(PageFile(rig, "160")).size() / kPageImageSize
        << " records, subcode of the first " << SubcodeOf(ReadFile(PageFile(rig, "160")), 0);
    rig.PollUntil([] { return false; }, 5);
    const auto file = ReadFile(PageFile(rig, "160"));
    ASSERT_EQ(file.size(), c.subcodes.size() * kPageImageSize);
    std::vector<uint16_t> sorted = c.subcodes;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
      EXPECT_EQ(SubcodeOf(file, static_cast<int>(i)), sorted[i]) << "record " << i;
      EXPECT_EQ(RowOfRecord(file, static_cast<int>(i), 2),
                "sub " + std::to_string(sorted[i]) + " row 2");
    }
  }
}

TEST(FastCollectionTest, APageMemoryAskedAgainBehindItsBackIsNotRead) {
  std::vector<ScriptedPage> cycle;
  for (int page = 0; page < 6; ++page)
    cycle.push_back({1, page, 0, Rows("page " + std::to_string(page))});
  AcquisitionRig rig(cycle);
  StartFast(rig);
  Program& p = rig.program();
  // Page memory 3 alone collects.
  for (int m = 0; m < 3; ++m) SetScanEnabled(p, m, false);
  const int c = 3;
  ASSERT_TRUE(rig.PollUntil([&] { return FastCollectionOwns(p, c); }, 10));
  // Let the chip capture every transmission in that page memory behind the
  // program's back: a page would be replaced while the program read it.
  p.fast.pages.clear();
  DecoderRequestPage(p, static_cast<uint8_t>(c), "1**", "****");
  const uint32_t foreign = p.hardware.RequestSerial[c];
  const uint32_t read = p.fast.pagesRead;
  // Fast collection asks the page memory again before it reads from it.
  ASSERT_TRUE(rig.PollUntil([&] { return p.hardware.RequestSerial[c] != foreign; }, 1));
  EXPECT_EQ(p.fast.pagesRead, read);
  ASSERT_TRUE(rig.PollUntil([&] { return p.fast.pagesRead > read; }, 10));
  // Whatever was saved is whole.
  for (int page = 0; page < 6; ++page) {
    const auto file = ReadFile(PageFile(rig, "10" + std::to_string(page)));
    if (file.empty()) continue;
    EXPECT_EQ(RowOfRecord(file, 0, 1), "page " + std::to_string(page) + " row 1");
    EXPECT_EQ(RowOfRecord(file, 0, 3), "page " + std::to_string(page) + " row 3");
  }
}

TEST(FastCollectionTest, UserPageAndSwitchingOffTakePageMemoriesBack) {
  std::vector<ScriptedPage> cycle;
  for (int page = 0; page < 8; ++page)
    cycle.push_back({1, page, 0, Rows("page " + std::to_string(page))});
  AcquisitionRig rig(cycle);
  StartFast(rig);
  Program& p = rig.program();
  ASSERT_TRUE(rig.PollUntil(
      [&] {
        int owned = 0;
        for (int m = 0; m < kAcquisitionMemories; ++m) owned += FastCollectionOwns(p, m) ? 1 : 0;
        return owned == kAcquisitionMemories;
      },
      5));
  // The user's page gets a page memory of its own at once.
  p.acquisition.PendingPage = "105";
  ASSERT_TRUE(rig.PollUntil(
      [&] {
        return p.driver.CurrentPage == "105" && p.acquisition.PendingPage.empty() &&
               p.acquisition.ServingMemory == 0xFF;
      },
      1));
  // Switched off, every page memory goes back to the page-by-page scan.
  p.settings.FastCollection = false;
  ASSERT_TRUE(rig.PollUntil(
      [&] {
        for (const PageMemoryRecord& r : p.acquisition.records)
          if (r.requestedPage.find('*') != std::string::npos) return false;
        return true;
      },
      5));
  for (int m = 0; m < kAcquisitionMemories; ++m) EXPECT_FALSE(FastCollectionOwns(p, m));
}

}  // namespace
}  // namespace miralux
