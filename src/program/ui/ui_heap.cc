/*
 * Wraps the machine's heap for the toolkit: a failed allocation ends the program, so callers use
 * the block without checking for failure.
 */
#include "program/ui/ui_heap.h"

#include "program/program.h"

namespace miralux {

void* HeapBlock(Program& p, uint32_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = nullptr;
  if (!p.machine.heap().Allocate(bytes, &block)) {
    p.machine.ConsoleWrite("Runtime error 203\r\n");
    p.machine.Terminate(203);
  }
  return block;
}

void HeapRelease(Program& p, void* block) {
  if (block) p.machine.heap().Release(block);
}

}  // namespace miralux
