/*
 * Keeps the channel IDs as a list whose length is the channel count. Read fills the list from the
 * file, SetStandardIds and SetIds replace it, and WriteBody derives the count field from it. IDs
 * may have any length in memory and become exactly four bytes only when written.
 */
#include "QDspChannelsChunk.h"

#include <cstring>
#include <ostream>

#include "QDspLogMessage.h"

QDspChannelsChunk::QDspChannelsChunk() : QDspDffChunk("CHNL"), m_ids{"SLFT", "SRGT"} {}

QDspChannelsChunk::QDspChannelsChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_ids{"SLFT", "SRGT"}
{
}

void QDspChannelsChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  channel IDs: ";
    for (const std::string& id : m_ids)
        os << QDspEscapeText(id) << ", ";
    os << "\n";
}

int QDspChannelsChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 2)
        return QDSP_CHUNK_TOO_SMALL;
    // From here on a failed read leaves the list empty; a chunk below two bytes keeps the earlier
    // IDs.
    m_ids.clear();
    uint8_t raw[2];
    int r = ReadBytes(file, raw, sizeof raw);
    if (r)
        return r;
    const uint16_t n = GetBe16(raw);
    // With dataSize 10 there is room for (10 - 2) / 4 = 2 IDs, so a count of 3 is refused before
    // memory is taken for it.
    if ((dataSize - 2) / 4 < n)
        return QDSP_CHUNK_TOO_SMALL;
    m_spareBytes = dataSize - 2 - 4 * static_cast<uint64_t>(n);
    std::vector<uint8_t> ids(static_cast<size_t>(n) * 4);
    r = ReadBytes(file, ids.data(), ids.size());
    if (r)
        return r;
    m_ids.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        const char* p = reinterpret_cast<const char*>(ids.data() + 4 * i);
        // The four bytes have no terminator of their own, so the length is bounded; an ID with a
        // zero byte ends there.
        m_ids.emplace_back(p, strnlen(p, 4));
    }
    return QDSP_CHUNK_OK;
}

int QDspChannelsChunk::WriteBody(QDspPosixFile& file)
{
    // The count field holds at most 65535 channels; only those IDs are written.
    const size_t n = m_ids.size() > 0xFFFF ? 0xFFFF : m_ids.size();
    std::vector<uint8_t> body;
    body.reserve(2 + 4 * n);
    PutBe16(body, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i)
        PutId(body, m_ids[i].c_str());
    return WriteBytes(file, body.data(), body.size());
}

const char* QDspChannelsChunk::GetChannelId(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_ids.size())
        return nullptr;
    return m_ids[static_cast<size_t>(index)].c_str();
}

// A count of zero or less leaves the list empty.
void QDspChannelsChunk::SetStandardIds(int channels)
{
    m_ids.clear();
    if (channels == 2)
        m_ids = {"SLFT", "SRGT"};
    else if (channels == 5)
        m_ids = {"MLFT", "MRGT", "C   ", "LS  ", "RS  "};
    else if (channels == 6)
        m_ids = {"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "};
    else
        for (int c = 0; c < channels && c < 1000; ++c)
            m_ids.push_back(c < 100 ? QDspFormatString("CH%2.2i", c) : QDspFormatString("C%3.3i", c));
}

void QDspChannelsChunk::SetIds(int count, const char* const* ids)
{
    m_ids.clear();
    // A null entry still takes its place as an empty ID, so later ones keep their channel.
    for (int i = 0; ids && i < count; ++i)
        m_ids.emplace_back(ids[i] ? ids[i] : "");
}
