#pragma once
// The vector types of one instruction-set level. Included only by a level's
// kernel file, which defines QDSP_VECTOR_LANES (doubles per register: 2, 4
// or 8) and is compiled for that level alone. Everything the kernel bodies
// define has internal linkage, so no level's code is ever linked in place of
// another's; they use no library templates for the same reason.
#include <cstdint>

#ifndef QDSP_VECTOR_LANES
#error "QDSP_VECTOR_LANES must be defined by the level's kernel file"
#endif

// The vectors never cross a function boundary that is not inlined in one file.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{

const uint32_t W = QDSP_VECTOR_LANES;
typedef double Vec __attribute__((vector_size(8 * QDSP_VECTOR_LANES)));
typedef double VecU __attribute__((vector_size(8 * QDSP_VECTOR_LANES), aligned(8)));
typedef long long VecI __attribute__((vector_size(8 * QDSP_VECTOR_LANES)));

} // namespace

// Unaligned load and store of one register of doubles.
#define QDSP_LOAD(p) (*reinterpret_cast<const VecU*>(p))
#define QDSP_STORE(p, v) (*reinterpret_cast<VecU*>(p) = (v))
