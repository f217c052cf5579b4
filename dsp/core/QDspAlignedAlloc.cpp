/*
 * Over-allocates from the heap and moves up to an aligned address, leaving room for the offset
 * that freeing reads back.
 */
#include "QDspAlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* QDspAlignedAlloc(size_t size, size_t alignment)
{
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || size > SIZE_MAX - alignment - 4)
        return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + alignment + 4));
    if (!raw)
        return nullptr;
    // First aligned address strictly above raw + 4, so the offset word always fits below it.
    uintptr_t base = reinterpret_cast<uintptr_t>(raw) + 4;
    // With raw at 0x1010 and alignment 16, base is 0x1014, aligned 0x1020 and offset 16; the
    // offset never exceeds alignment + 4, the extra room allocated.
    uintptr_t aligned = (base + alignment) & ~(uintptr_t)(alignment - 1);
    uint32_t offset = static_cast<uint32_t>(aligned - reinterpret_cast<uintptr_t>(raw));
    std::memcpy(reinterpret_cast<unsigned char*>(aligned) - 4, &offset, 4);
    return reinterpret_cast<void*>(aligned);
}

void QDspAlignedFree(void* p)
{
    unsigned char* aligned = static_cast<unsigned char*>(p);
    uint32_t offset;
    std::memcpy(&offset, aligned - 4, 4);
    std::free(aligned - offset);
}
