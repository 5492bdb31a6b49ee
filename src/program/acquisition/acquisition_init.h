// Start of the acquisition: records and tables reset, the decoder started,
// and the work images and subpage stores allocated from the heap.
#pragma once

namespace miralux {

struct Program;

// Sizes SubpageCapacity from free heap memory and allocates the six stores.
// Too little memory ends the program (error 2, exit code 1).
void SizeStores(Program& p);
// Returns whether the decoder was found.
bool AcquisitionInit(Program& p, bool withStores);
// Frees the work images and the six stores.
void ReleaseStores(Program& p);

}  // namespace miralux
