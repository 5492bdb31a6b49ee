#include "program/acquisition/acquisition_init.h"

#include <algorithm>

#include "program/acquisition/fast_collection.h"
#include "program/acquisition/page_store.h"
#include "program/driver/clock_seconds.h"
#include "program/hardware/decoder.h"
#include "program/program.h"
#include "program/ui/texts.h"

namespace miralux {

namespace {

constexpr int32_t kMinimumFreeMemory = 32768;
constexpr int32_t kKeptFree = 20480;
constexpr int32_t kBytesPerSlot = 6144;

PageStore AllocateStore(Program& p, uint16_t slots) {
  void* block = nullptr;
  if (!p.machine.heap().Allocate(static_cast<uint32_t>(slots) * kPageImageSize, &block)) {
    // Running out of heap ends the program, as any failed allocation does.
    ShowError(p, 42, 12, 2);
    p.machine.Terminate(1);
  }
  return PageStore(static_cast<PageImage*>(block), slots);
}

void FreeStore(Program& p, PageStore& store) {
  if (store.data() != nullptr) p.machine.heap().Release(store.data());
  store = PageStore();
}

}  // namespace

void SizeStores(Program& p) {
  AcquisitionState& a = p.acquisition;
  // The records hold 60 received flags; a hand-edited setup may ask for more.
  a.SubpageCapacity = std::min<uint16_t>(p.settings.MaxSubpages, kMaxSubpageCapacity);
  int32_t free_bytes = static_cast<int32_t>(p.machine.heap().FreeBytes());
  if (free_bytes < kMinimumFreeMemory) {
    ShowError(p, 42, 12, 2);
    p.machine.Terminate(1);
  }
  if (free_bytes - kKeptFree - a.SubpageCapacity * kBytesPerSlot < 0) {
    a.SubpageCapacity = static_cast<uint16_t>((free_bytes - kKeptFree) / kBytesPerSlot);
  }
  for (PageStore& store : a.MemoryStore) store = AllocateStore(p, a.SubpageCapacity);
  a.SubpageStore = AllocateStore(p, a.SubpageCapacity);
  a.CompareStore = AllocateStore(p, a.SubpageCapacity);
}

bool AcquisitionInit(Program& p, bool withStores) {
  AcquisitionState& a = p.acquisition;
  for (int m = 0; m < kAcquisitionMemories; ++m) SetScanEnabled(p, m, false);
  ResetAllRecords(p, false);
  InitPageTables(p);
  a.LastBttRequest = 0;
  a.BttDue = true;
  a.LastArrivalTime = ClockSeconds(p);
  // Fast collection starts in the page memories it may use as soon as each
  // has been cleared.
  bool ok = DecoderInit(p, [&p](uint8_t memory) { FastCollectionEarlyArm(p, memory); });
  a.records[0].scanEnabled = ok && p.settings.AcquireInPageMemory0;
  for (int m = 1; m < kAcquisitionMemories; ++m) a.records[m].scanEnabled = ok;
  if (withStores) {
    a.WorkImages = AllocateStore(p, 4);
    SizeStores(p);
  }
  return ok;
}

void ReleaseStores(Program& p) {
  AcquisitionState& a = p.acquisition;
  FreeStore(p, a.WorkImages);
  for (PageStore& store : a.MemoryStore) FreeStore(p, store);
  FreeStore(p, a.SubpageStore);
  FreeStore(p, a.CompareStore);
}

}  // namespace miralux
