// libFuzzer target for the sample-rate converter's coefficient files.
#include <cstdint>

#include "SrcFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (korvane_fuzz::FuzzSrcCoefficientsBytes(data, size) != 0)
        __builtin_trap();
    return 0;
}
