// The converter's vector kernels for the x86-64 baseline (SSE2); this file alone is
// compiled for that level (dsp/CMakeLists.txt).
#define QDSP_VECTOR_LANES 2
#include "QDspSrcDecimateVector.h"
#include "QDspSrcInterleaveVector.h"
#include "QDspSrcInterpolateVector.h"
#include "QDspSrcKernels.h"
#include "QDspSrcRationalVector.h"

const QDspSrcKernels QDspSrcKernelsBaseline = {
    QDSP_CPU_BASELINE, INTERLEAVE_LANES, InterleaveVector,   InterpolateVector,    RATIONAL_LANES,
    RationalVector,    DECIMATE_LANES,   DecimateTileVector, DecimateMaskedVector, QDSP_SRC_WIDEST_VECTOR / W,
};
