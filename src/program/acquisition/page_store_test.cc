#include "program/acquisition/page_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/machine.h"
#include "program/acquisition/acquisition_init.h"
#include "program/program.h"

namespace miralux {
namespace {

class PageStoreTest : public ::testing::Test {
 protected:
  static pc::MachineConfig Config(uint32_t free_memory) {
    pc::MachineConfig config;
    config.home = std::filesystem::temp_directory_path();
    config.free_memory = free_memory;
    return config;
  }
};

TEST_F(PageStoreTest, StoresAreSizedFromFreeMemory) {
  struct Case {
    uint32_t free_bytes;
    uint16_t max_subpages;
    uint16_t capacity;
  };
  const Case cases[] = {
      {180000, 24, 24},                            // 180000 - 20480 - 24 * 6144 >= 0
      {150000, 24, 21},                            // (150000 - 20480) / 6144
      {120000, 24, 16},     {32768, 24, 2},        // the least the program accepts
      {420 * 1024, 60, 60}, {420 * 1024, 99, 60},  // a hand-edited setup cannot exceed the records
  };
  for (const Case& c : cases) {
    pc::Machine machine(Config(c.free_bytes));
    Program p(machine);
    p.settings.MaxSubpages = c.max_subpages;
    SizeStores(p);
    EXPECT_EQ(p.acquisition.SubpageCapacity, c.capacity) << c.free_bytes;
    for (const PageStore& store : p.acquisition.MemoryStore) {
      ASSERT_EQ(store.size(), c.capacity);
      EXPECT_NE(store.data(), nullptr);
    }
    EXPECT_EQ(p.acquisition.SubpageStore.size(), c.capacity);
    EXPECT_EQ(p.acquisition.CompareStore.size(), c.capacity);
    EXPECT_EQ(machine.heap().used_bytes(), 6u * c.capacity * kPageImageSize);
    ReleaseStores(p);
    EXPECT_EQ(machine.heap().used_bytes(), 0u);
  }
}

TEST_F(PageStoreTest, TooLittleMemoryEndsTheProgramWithCode1) {
  pc::Machine machine(Config(30000));
  Program p(machine);
  machine.PushKeyWord(0x1C0D);  // closes the error box
  try {
    SizeStores(p);
    FAIL() << "the program went on with 30000 bytes free";
  } catch (const pc::Terminated& end) {
    EXPECT_EQ(end.code, 1);
  }
  EXPECT_FALSE(machine.KeyAvailable()) << "no error box was shown";
  EXPECT_TRUE(p.acquisition.MemoryStore[0].empty());
}

TEST_F(PageStoreTest, StartScanPositionsFollowTheScanStep) {
  struct Case {
    uint16_t step;
    std::array<uint16_t, 4> positions;
  };
  const Case cases[] = {
      {20, {0, 10, 14, 15}},
      {1, {0, 1, 1, 1}},
      {100, {0, 50, 67, 75}},
  };
  for (const Case& c : cases) {
    pc::Machine machine(Config(420 * 1024));
    Program p(machine);
    p.settings.ScanStep = c.step;
    p.acquisition.PendingPage = "123";
    p.acquisition.ServingMemory = 2;
    p.acquisition.records[1].scanEnabled = true;
    ResetAllRecords(p, true);
    EXPECT_EQ(p.acquisition.ScanPosition, c.positions) << c.step;
    EXPECT_TRUE(p.acquisition.records[1].scanEnabled);
    EXPECT_TRUE(p.acquisition.PendingPage.empty());
    EXPECT_EQ(p.acquisition.ServingMemory, 0xFF);
    ResetAllRecords(p, false);
    EXPECT_FALSE(p.acquisition.records[1].scanEnabled);
  }
}

TEST_F(PageStoreTest, ExpectedSubpagesFollowsKindAndCount) {
  pc::Machine machine(Config(420 * 1024));
  Program p(machine);
  p.acquisition.SubpageCapacity = 24;
  AcquisitionState& a = p.acquisition;
  a.PageTypeTable.fill(kKindUnknown);
  a.SubpageCountTable.fill(0xFF);
  auto set = [&](uint16_t n, uint8_t kind, uint8_t count) {
    a.PageTypeTable[PageTableIndex(n)] = kind;
    a.SubpageCountTable[PageTableIndex(n)] = count;
  };
  set(0x8A0, 10, 3);
  set(0x150, 10, 12);  // counts above 9 are not used
  set(0x151, 10, 4);
  set(0x152, 2, 5);  // a single-page kind
  set(0x153, 0, 5);  // not transmitted
  set(0x154, 0xFF, 0xFF);
  set(0x155, 13, 0);  // outside both classes, count 0: not known
  set(0x156, 13, 9);
  struct Case {
    const char* page;
    uint16_t expected;
  };
  const Case cases[] = {
      {"8A0", 3},  {"150", 24}, {"151", 4}, {"152", 1},  {"153", 0},
      {"154", 24}, {"155", 24}, {"156", 9}, {"900", 0},  {"0FF", 0},
      {"8FF", 0},  {"1G0", 0},  {"10", 0},  {"1000", 0}, {"1a0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpectedSubpages(p, c.page), c.expected) << c.page;
}

TEST_F(PageStoreTest, InitPageTablesStartsDecimalPagesUnknownAndHexPagesAbsent) {
  pc::Machine machine(Config(420 * 1024));
  Program p(machine);
  AcquisitionState& a = p.acquisition;
  a.SubpageCountTable.fill(3);
  a.MptPage = "1F1";
  a.AitPages[2] = "1F2";
  a.BttReceived = true;
  a.HexPages = true;
  a.SingleList[5].taken = 1;
  a.UnchangedTable[7] = 1;
  InitPageTables(p);
  for (uint8_t count : a.SubpageCountTable) ASSERT_EQ(count, 0xFF);
  EXPECT_EQ(a.PageTypeTable[PageTableIndex(0x123)], kKindUnknown);
  EXPECT_EQ(a.PageTypeTable[PageTableIndex(0x12A)], kKindNotTransmitted);
  EXPECT_EQ(a.PageTypeTable[PageTableIndex(0x1A3)], kKindNotTransmitted);
  EXPECT_EQ(a.PageTypeTable[PageTableIndex(0x899)], kKindUnknown);
  // Unknown pages are wanted by the multi-page scan, absent ones by neither.
  EXPECT_TRUE(a.MultiList[PageTableIndex(0x123)].wanted);
  EXPECT_FALSE(a.SingleList[PageTableIndex(0x123)].wanted);
  EXPECT_FALSE(a.MultiList[PageTableIndex(0x12A)].wanted);
  EXPECT_EQ(a.SingleList[5].taken, 0);
  EXPECT_EQ(a.UnchangedTable[7], 0);
  EXPECT_EQ(a.MptPage, "   ");
  EXPECT_EQ(a.AitPages[2], "   ");
  EXPECT_EQ(a.BttPage, "1F0");
  EXPECT_FALSE(a.BttReceived);
  EXPECT_FALSE(a.HexPages);
  EXPECT_EQ(a.TitleEntries[220][0], 3);
  EXPECT_EQ(a.TitleEntries[220][1], ' ');
}

TEST_F(PageStoreTest, KindClassesSplitTheKinds) {
  for (int kind = 0; kind < 256; ++kind) {
    bool single = kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 8 || kind == 9;
    bool multi = kind == 3 || kind == 5 || kind == 7 || kind == 10 || kind == 11 || kind == 255;
    EXPECT_EQ(IsSinglePageKind(static_cast<uint8_t>(kind)), single) << kind;
    EXPECT_EQ(IsMultiPageKind(static_cast<uint8_t>(kind)), multi) << kind;
  }
}

TEST_F(PageStoreTest, SubpageNumberReadsTheControlDigits) {
  pc::Machine machine(Config(420 * 1024));
  Program p(machine);
  p.acquisition.SubpageCapacity = 24;
  struct Case {
    std::array<uint8_t, 4> digits;  // bytes 1002..1005
    uint16_t expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},  {{3, 0, 0, 0}, 3},
      {{2, 1, 0, 0}, 12}, {{0x13, 0x19, 0, 0}, 13},  // flag bits above the digit are ignored
      {{5, 2, 0, 0}, 24},                            // capacity or more reads as the capacity
      {{0, 0, 1, 0}, 24}, {{0, 0, 0, 0x04}, 0},      // S4 has two bits only
  };
  for (const Case& c : cases) {
    PageImage image{};
    for (int i = 0; i < 4; ++i) image[1002 + i] = c.digits[i];
    EXPECT_EQ(SubpageNumber(p, image), c.expected);
  }
}

TEST_F(PageStoreTest, ReleaseRequestFreesTheTakenMarkOfItsList) {
  pc::Machine machine(Config(420 * 1024));
  Program p(machine);
  AcquisitionState& a = p.acquisition;
  struct Case {
    bool scan_enabled;
    bool single_wanted;
    bool multi_wanted;
    bool single_taken_after;
    bool multi_taken_after;
  };
  const Case cases[] = {
      {true, true, true, false, true},  // the single list wins
      {true, false, true, true, false},
      {false, true, true, true, true},  // not a scan request: marks stay
  };
  for (const Case& c : cases) {
    ScanListEntry& single = a.SingleList[PageTableIndex(0x234)];
    ScanListEntry& multi = a.MultiList[PageTableIndex(0x234)];
    single = {static_cast<uint8_t>(c.single_wanted), 1};
    multi = {static_cast<uint8_t>(c.multi_wanted), 1};
    a.records[3].requestedPage = "234";
    a.records[3].scanEnabled = c.scan_enabled;
    a.records[3].idle = false;
    a.records[3].lastSubpage = 4;
    ReleaseRequest(p, 3);
    EXPECT_EQ(single.taken != 0, c.single_taken_after);
    EXPECT_EQ(multi.taken != 0, c.multi_taken_after);
    EXPECT_TRUE(a.records[3].idle);
    EXPECT_EQ(a.records[3].lastSubpage, 0);
    EXPECT_EQ(a.records[3].requestedPage, "234");
  }
}

}  // namespace
}  // namespace miralux
