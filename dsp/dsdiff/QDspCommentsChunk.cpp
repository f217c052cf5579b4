#include "QDspCommentsChunk.h"

#include <cstring>
#include <ostream>

#include "QDspLogMessage.h"

namespace
{
// year, month, day, hour, minutes, type, reference, text length
const uint64_t kCommentHeader = 14;
const uint64_t kMaxBody = 16u << 20;
} // namespace

QDspCommentsChunk::QDspCommentsChunk() : QDspDffChunk("COMT") {}

QDspCommentsChunk::QDspCommentsChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size)
{
}

void QDspCommentsChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    for (size_t i = 0; i < m_comments.size(); ++i)
        os << "  [" << i << "] " << QDspEscapeText(m_comments[i].GetText()) << "\n";
}

int QDspCommentsChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    // The caller has checked that the chunk lies inside the file; far beyond what comments
    // take, it is no comment chunk worth the memory.
    if (dataSize < 2 || dataSize > kMaxBody)
        return QDSP_CHUNK_SKIPPED;
    std::vector<uint8_t> body(static_cast<size_t>(dataSize));
    int r = ReadBytes(file, body.data(), body.size());
    if (r)
        return r;
    // DSDIFF 1.5 pads odd texts; files written before the pad are read in their own layout.
    if (Parse(body, true) || Parse(body, false))
        return QDSP_CHUNK_OK;
    m_comments.clear();
    return QDSP_CHUNK_SKIPPED;
}

bool QDspCommentsChunk::Parse(const std::vector<uint8_t>& body, bool padded)
{
    m_comments.clear();
    const uint64_t size = body.size();
    const uint16_t count = GetBe16(body.data());
    uint64_t at = 2;
    for (uint16_t i = 0; i < count; ++i)
    {
        if (size - at < kCommentHeader)
            return false;
        const uint8_t* raw = body.data() + at;
        const uint64_t length = GetBe32(raw + 10);
        at += kCommentHeader;
        if (size - at < length)
            return false;
        const char* text = reinterpret_cast<const char*>(body.data() + at);
        m_comments.emplace_back(GetBe16(raw), raw[2], raw[3], raw[4], raw[5], GetBe16(raw + 6), GetBe16(raw + 8),
                                std::string(text, strnlen(text, length)));
        at += length;
        // Some writers leave out the pad of the last text, which the chunk's own pad then stands for.
        if (padded && (length & 1) && at < size)
            ++at;
    }
    // A layout that leaves bytes over is not the one the file was written in.
    return count == 0 || at == size;
}

int QDspCommentsChunk::WriteBody(QDspPosixFile& file)
{
    // The count field holds at most 65535 comments; only those are written.
    const size_t n = m_comments.size() > 0xFFFF ? 0xFFFF : m_comments.size();
    std::vector<uint8_t> body;
    PutBe16(body, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const QDspComment& c = m_comments[i];
        const std::string& text = c.GetText();
        const uint32_t length = text.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(text.size());
        PutBe16(body, c.GetYear());
        body.push_back(c.GetMonth());
        body.push_back(c.GetDay());
        body.push_back(c.GetHour());
        body.push_back(c.GetMinutes());
        PutBe16(body, c.GetType());
        PutBe16(body, c.GetReference());
        PutBe32(body, length);
        body.insert(body.end(), text.begin(), text.begin() + length);
        if (length & 1)
            body.push_back(0);
    }
    return WriteBytes(file, body.data(), body.size());
}

void QDspCommentsChunk::AddComment(uint16_t type, uint16_t reference, const std::string& text)
{
    m_comments.emplace_back(type, reference, text);
}

void QDspCommentsChunk::AddComment(const QDspComment& comment)
{
    m_comments.push_back(comment);
}
