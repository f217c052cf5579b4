#pragma once
#include <cstddef>

// Aligned blocks for sample and coefficient arrays. The 32-bit word just below
// the returned address holds its distance from the raw heap block, so the
// block can be released from the aligned address alone.
//
// Returns null when the heap refuses the block. alignment is a power of two.
void* QDspAlignedAlloc(size_t size, size_t alignment);

// Releases a block from QDspAlignedAlloc. Never called with null.
void QDspAlignedFree(void* p);
