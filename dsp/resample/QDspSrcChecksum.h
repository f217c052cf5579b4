#pragma once
// The checksum of the converter's coefficient files, header-only so that tests
// and fuzz targets that craft files seal them as the writer does.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qdsp_crc32_detail
{

// Eight tables, so the checksum takes eight bytes a step: a filter file is checked on every run,
// before any job can start.
struct Tables
{
    uint32_t v[8][256];
    constexpr Tables() : v()
    {
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[0][n] = c;
        }
        for (int t = 1; t < 8; ++t)
            for (uint32_t n = 0; n < 256; ++n)
                v[t][n] = (v[t - 1][n] >> 8) ^ v[0][v[t - 1][n] & 0xFFu];
    }
};

inline constexpr Tables kTables;

} // namespace qdsp_crc32_detail

// CRC-32 of zip and PNG (reflected polynomial 0xEDB88320), continued from the
// CRC of the bytes before (0 for none). It catches every change confined to 32
// adjacent bits, so every damaged byte, and random damage but for 1 in 2^32.
inline uint32_t QDspCrc32(uint32_t crc, const void* data, size_t size)
{
    const auto& t = qdsp_crc32_detail::kTables.v;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (; size >= 8; p += 8, size -= 8)
    {
        const uint32_t lo = crc ^ (p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; ++p, --size)
        crc = t[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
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
