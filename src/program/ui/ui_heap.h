// The toolkit's blocks on the machine's heap: window save buffers, menu lines
// and hot keys, the global key list. Running out of heap ends the program, as
// the platform's out-of-memory stop does.
#pragma once

#include <cstdint>

namespace miralux {

struct Program;

// A zero-filled block of `bytes` (nullptr for 0 bytes); ends the program
// with a console message and exit code 203 when the heap has no room.
void* HeapBlock(Program& p, uint32_t bytes);
// Gives a block back; nullptr is ignored.
void HeapRelease(Program& p, void* block);

}  // namespace miralux
