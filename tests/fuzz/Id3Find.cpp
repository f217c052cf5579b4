// Feeds arbitrary bytes to the ID3 locator as if they were a whole file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QDspId3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDspId3::MemoryBytes bytes(data, size);
    uint64_t offset = 0;
    uint32_t tagSize = 0;
    if (QDspId3::Find(bytes, offset, tagSize))
    {
        // A found tag lies wholly inside the bytes and within the cap.
        if (tagSize == 0 || tagSize > QDspId3::kMaxTagBytes || offset > size || tagSize > size - offset)
            std::abort();
    }
    return 0;
}
