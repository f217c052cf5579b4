// libFuzzer target for the DSDIFF reader.
#include <cstdint>
#include <iostream>

#include "DsdiffFuzzInput.h"

namespace
{
// The reader's warnings would only slow the fuzzer down.
struct NullBuffer : std::streambuf
{
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
NullBuffer nullBuffer;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cout.rdbuf(&nullBuffer);
    std::cerr.rdbuf(&nullBuffer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (korvane_fuzz::FuzzDsdiffBytes(data, size) != 0)
        __builtin_trap();
    return 0;
}
