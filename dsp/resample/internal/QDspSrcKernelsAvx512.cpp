// The converter's vector kernels for AVX-512F (without FMA); this file alone is
// compiled for that level (dsp/CMakeLists.txt).
#define QDSP_VECTOR_LANES 8
#include "QDspSrcDecimateVector.h"
#include "QDspSrcInterleaveVector.h"
#include "QDspSrcInterpolateVector.h"
#include "QDspSrcKernels.h"
#include "QDspSrcRationalVector.h"

const QDspSrcKernels QDspSrcKernelsAvx512 = {
    QDSP_CPU_AVX512, INTERLEAVE_LANES, InterleaveVector,   InterpolateVector,    RATIONAL_LANES,
    RationalVector,  DECIMATE_LANES,   DecimateTileVector, DecimateMaskedVector, QDSP_SRC_WIDEST_VECTOR / W,
};
