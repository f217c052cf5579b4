#pragma once
// The checksum of the converter's coefficient files, header-only so that tests
// and fuzz targets that craft files seal them as the writer does.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qdsp_crc32_detail
{

struct Table
{
    uint32_t v[256];
    constexpr Table() : v()
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[n] = c;
        }
    }
};

inline constexpr Table kTable;

} // namespace qdsp_crc32_detail

// CRC-32 of zip and PNG (reflected polynomial 0xEDB88320), continued from the
// CRC of the bytes before (0 for none). It catches every change confined to 32
// adjacent bits, so every damaged byte, and random damage but for 1 in 2^32.
inline uint32_t QDspCrc32(uint32_t crc, const void* data, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = qdsp_crc32_detail::kTable.v[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// The byte offset of the checksum word in a coefficient file's 16-byte header
// (the word that once was reserved).
enum
{
    QDSP_SRC_CHECKSUM_OFFSET = 8
};

// The checksum word of a coefficient file: the CRC-32 of its header without
// the checksum word (bytes 0 to 7 and 12 to 15) followed by its taps, all as
// stored.
inline uint32_t QDspSrcCoefficientChecksum(const unsigned char header[16], const void* taps, size_t tapBytes)
{
    uint32_t crc = QDspCrc32(0, header, QDSP_SRC_CHECKSUM_OFFSET);
    crc = QDspCrc32(crc, header + QDSP_SRC_CHECKSUM_OFFSET + 4, 16 - QDSP_SRC_CHECKSUM_OFFSET - 4);
    return QDspCrc32(crc, taps, tapBytes);
}

// Writes the checksum word into a whole coefficient file image in memory: the
// 16-byte header and then the taps (tapBytes of them). The format is
// little-endian, as the host is.
inline void QDspSrcSealCoefficients(unsigned char* file, size_t tapBytes)
{
    const uint32_t crc = QDspSrcCoefficientChecksum(file, file + 16, tapBytes);
    std::memcpy(file + QDSP_SRC_CHECKSUM_OFFSET, &crc, 4);
}
