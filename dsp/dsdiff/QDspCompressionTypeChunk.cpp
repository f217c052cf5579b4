/*
 * Carries a four-character compression type and a name with its own length byte. New objects
 * describe plain DSD until Read replaces both, and GetCompressionType turns the type into a code.
 * Read changes the members only after all bytes have arrived, so a failed read keeps the former
 * values.
 */
#include "QDspCompressionTypeChunk.h"

#include <cstring>
#include <ostream>

#include "QDspLogMessage.h"

namespace
{
// sizeof counts the closing zero too, so the constructors subtract 1 and store a length of 14.
const char kDsdName[] = "not compressed";
}

QDspCompressionTypeChunk::QDspCompressionTypeChunk()
    : QDspDffChunk("CMPR"), m_type{"DSD "}, m_nameLength(sizeof kDsdName - 1), m_name(kDsdName)
{
}

QDspCompressionTypeChunk::QDspCompressionTypeChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_type{"DSD "}, m_nameLength(sizeof kDsdName - 1), m_name(kDsdName)
{
}

void QDspCompressionTypeChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  compression type: " << QDspEscapeText(m_type) << "\n  compression name: " << QDspEscapeText(m_name.c_str())
       << "\n";
}

int QDspCompressionTypeChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 5)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t head[5];
    int r = ReadBytes(file, head, sizeof head);
    if (r)
        return r;
    const uint8_t length = head[4];
    // The name must lie inside the chunk too.
    if (dataSize - 5 < length)
        return QDSP_CHUNK_TOO_SMALL;
    std::string name(length, '\0');
    if (length)
    {
        r = ReadBytes(file, &name[0], length);
        if (r)
            return r;
    }
    memcpy(m_type, head, 4);
    m_type[4] = '\0';
    m_nameLength = length;
    m_name.swap(name);
    return QDSP_CHUNK_OK;
}

int QDspCompressionTypeChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutId(body, m_type);
    body.push_back(m_nameLength);
    for (size_t i = 0; i < m_nameLength; ++i)
        body.push_back(i < m_name.size() ? static_cast<uint8_t>(m_name[i]) : 0);
    // Type and length byte take 5 bytes, so an even name makes the body odd: 5 + 14 = 19, and the
    // zero brings it to 20. This pad is counted in the chunk size.
    if ((m_nameLength & 1) == 0)
        body.push_back(0);
    return WriteBytes(file, body.data(), body.size());
}

int QDspCompressionTypeChunk::GetCompressionType() const
{
    // The trailing space is part of the type, and case matters.
    if (memcmp(m_type, "DSD ", 4) == 0)
        return TYPE_DSD;
    if (memcmp(m_type, "DST ", 4) == 0)
        return TYPE_DST;
    return TYPE_OTHER;
}
