// The program's heap: real allocations counted against a conventional-memory
// budget, so the free-memory query and "out of memory" behave as on a PC with
// that much memory left. Blocks are zero-filled. Blocks still held when the
// heap goes away are released with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace pc {

class Heap {
 public:
  explicit Heap(uint32_t budget_bytes);
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // A zero-filled block of `bytes`; false (and *block = nullptr) when it does
  // not fit in what is left of the budget.
  bool Allocate(uint32_t bytes, void** block);
  // Gives a block back; false when the block is not one of ours (ignored).
  bool Release(void* block);
  // Bytes still free, and the largest block that could be allocated (the
  // same here: the emulated heap does not fragment).
  uint32_t FreeBytes() const;
  uint32_t LargestFreeBlock() const { return FreeBytes(); }

  uint32_t budget() const { return budget_; }
  // Changes the budget (tests, launcher); blocks already held stay.
  void SetBudget(uint32_t budget_bytes) { budget_ = budget_bytes; }
  uint32_t used_bytes() const { return used_; }
  size_t live_blocks() const { return blocks_.size(); }
  // Requests turned down for want of memory, so the host can tell why a
  // run ended.
  uint32_t refused_requests() const { return refused_; }

 private:
  uint32_t budget_;
  uint32_t used_ = 0;
  uint32_t refused_ = 0;
  std::unordered_map<void*, uint32_t> blocks_;
};

}  // namespace pc
