// The converter's vector kernels for AVX2 (without FMA); this file alone is
// compiled for that level (dsp/CMakeLists.txt).
#define QDSP_VECTOR_LANES 4
#include "QDspSrcDecimateVector.h"
#include "QDspSrcInterleaveVector.h"
#include "QDspSrcInterpolateVector.h"
#include "QDspSrcKernels.h"
#include "QDspSrcRationalVector.h"

const QDspSrcKernels QDspSrcKernelsAvx2 = {
    QDSP_CPU_AVX2,  INTERLEAVE_LANES, InterleaveVector,   InterpolateVector,    RATIONAL_LANES,
    RationalVector, DECIMATE_LANES,   DecimateTileVector, DecimateMaskedVector, QDSP_SRC_WIDEST_VECTOR / W,
};
