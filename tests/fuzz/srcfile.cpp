// libFuzzer target for the .src configuration reader.
#include <cstdint>

#include "SrcFileFuzzInput.h"
#include "SrcLogMessage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SrcSetVerbosity(0); // a refused gain is logged; that would only slow the fuzzer down
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (korvane_fuzz::FuzzSrcFileBytes(data, size) != 0)
        __builtin_trap();
    return 0;
}
