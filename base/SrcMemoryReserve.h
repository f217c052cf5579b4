#pragma once

// A reserve of memory that a failed allocation takes instead of failing where it cannot be
// caught (the toolkit's string code ends the process on an exception, as its buffers assign in
// their destructors): the allocation is served and the calling thread's job fails at its next
// step. The reserve comes in pieces, one for each failure, so that failures in a row are served
// too until it is armed again. Arm allocates the pieces not held (and installs the handler
// once); with none left a failed allocation throws std::bad_alloc.
void SrcArmMemoryReserve();
// True, once, when an allocation on the calling thread took from the reserve since the last call.
bool SrcTakeReserveUse();
