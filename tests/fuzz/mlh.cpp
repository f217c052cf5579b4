// libFuzzer target for the .mlh modulation level history reader.
#include <cstdint>

#include "MlhFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (korvane_fuzz::FuzzMlhBytes(data, size) != 0)
        __builtin_trap();
    return 0;
}
