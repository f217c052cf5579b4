// The AVX-512 kernels' code, eight lanes a register, compiled here for the processor the tests
// run on: the compiler splits each vector operation into narrower ones, which keeps its
// results, so the widest level's lane layout, shuffles and splits are checked bit for bit even
// where no AVX-512 unit exists.
#define QDSP_VECTOR_LANES 8
#include "QDspSrcDecimateVector.h"
#include "QDspSrcInterleaveVector.h"
#include "QDspSrcInterpolateVector.h"
#include "QDspSrcKernels.h"
#include "QDspSrcRationalVector.h"

extern const QDspSrcKernels kSrcKernelsEmulatedAvx512;
const QDspSrcKernels kSrcKernelsEmulatedAvx512 = {
    QDSP_CPU_AVX512, INTERLEAVE_LANES, InterleaveVector,   InterpolateVector,    RATIONAL_LANES,
    RationalVector,  DECIMATE_LANES,   DecimateTileVector, DecimateMaskedVector, QDSP_SRC_WIDEST_VECTOR / W,
};
