/*
 * Reads, prints and writes the format version as one 32-bit big-endian number, which starts at the
 * class default.
 */
#include "QDspFormatVersionChunk.h"

#include <ostream>

QDspFormatVersionChunk::QDspFormatVersionChunk() : QDspDffChunk("FVER") {}

QDspFormatVersionChunk::QDspFormatVersionChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size)
{
}

void QDspFormatVersionChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  version: " << m_version << "\n";
}

int QDspFormatVersionChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 4)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t raw[4];
    int r = ReadBytes(file, raw, sizeof raw);
    // After a failed read raw holds nothing usable, so the earlier version is kept. Data beyond
    // the first four bytes is left unread here.
    if (!r)
        m_version = GetBe32(raw);
    return r;
}

int QDspFormatVersionChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutBe32(body, m_version);
    return WriteBytes(file, body.data(), body.size());
}
