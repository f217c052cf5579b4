/*
 * Holds a 16-bit loudspeaker configuration, given by a caller or read from a chunk, and prints it
 * or writes it big-endian.
 */
#include "QDspLoudspeakerConfigurationChunk.h"

#include <ostream>

QDspLoudspeakerConfigurationChunk::QDspLoudspeakerConfigurationChunk(uint16_t configuration)
    : QDspDffChunk("LSCO"), m_configuration(configuration)
{
}

// The zero stands until a Read succeeds.
QDspLoudspeakerConfigurationChunk::QDspLoudspeakerConfigurationChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_configuration(0)
{
}

void QDspLoudspeakerConfigurationChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  loudspeaker configuration: " << m_configuration << "\n";
}

int QDspLoudspeakerConfigurationChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    // Two bytes are enough; a larger chunk is accepted and its remaining data is left unread here.
    if (dataSize < 2)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t raw[2];
    int r = ReadBytes(file, raw, sizeof raw);
    // A failed read keeps the earlier value.
    if (!r)
        m_configuration = GetBe16(raw);
    return r;
}

int QDspLoudspeakerConfigurationChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutBe16(body, m_configuration);
    return WriteBytes(file, body.data(), body.size());
}
