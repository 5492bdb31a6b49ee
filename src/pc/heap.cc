/*
 * Hands out zeroed blocks and charges their requested sizes to a budget, keyed by address so that
 * Release credits the same amount.
 */
#include "pc/heap.h"

#include <cstdlib>

namespace pc {

Heap::Heap(uint32_t budget_bytes) : budget_(budget_bytes) {}

Heap::~Heap() {
  for (auto& [block, size] : blocks_) std::free(block);
}

bool Heap::Allocate(uint32_t bytes, void** block) {
  *block = nullptr;
  if (bytes > FreeBytes()) {
    ++refused_;
    return false;
  }
  // A zero-byte request still gets a distinct block, as a real heap would.
  void* p = std::calloc(bytes ? bytes : 1, 1);
  if (!p) return false;
  blocks_.emplace(p, bytes);
  used_ += bytes;
  *block = p;
  return true;
}

bool Heap::Release(void* block) {
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return false;
  used_ -= it->second;
  std::free(it->first);
  blocks_.erase(it);
  return true;
}

// SetBudget can put the budget below what is in use; without the test the unsigned difference
// would wrap to a huge number.
uint32_t Heap::FreeBytes() const { return used_ >= budget_ ? 0 : budget_ - used_; }

}  // namespace pc
