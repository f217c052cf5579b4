/*
 * Reads, prints and writes the sample rate as a 32-bit big-endian number.
 */
#include "QDspSampleRateChunk.h"

#include <ostream>

QDspSampleRateChunk::QDspSampleRateChunk(uint32_t sampleRate) : QDspDffChunk("FS  "), m_sampleRate(sampleRate) {}

QDspSampleRateChunk::QDspSampleRateChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_sampleRate(2822400)
{
}

void QDspSampleRateChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  sample rate: " << m_sampleRate << "\n";
}

int QDspSampleRateChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    // Fewer than four bytes can't hold the rate. The check comes before any read, so the file
    // position does not move.
    if (dataSize < 4)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t raw[4];
    int r = ReadBytes(file, raw, sizeof raw);
    // On a failed read the rate set by the constructor or an earlier Read remains.
    if (!r)
        m_sampleRate = GetBe32(raw);
    return r;
}

int QDspSampleRateChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutBe32(body, m_sampleRate);
    return WriteBytes(file, body.data(), body.size());
}
