/*
 * Reads and writes the list of comments in a DFF chunk: a 16-bit count, then per comment a 14-byte
 * header and its text, with numbers in big-endian order. Read replaces the list with what the file
 * holds, and WriteBody builds the whole body in memory before writing it once.
 */
#include "QDspCommentsChunk.h"

#include <cstring>
#include <ostream>

#include "QDspLogMessage.h"

namespace
{
// year, month, day, hour, minutes, type, reference, text length
const uint64_t kCommentHeader = 14;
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

// consumed includes the header of the current comment before that header is read, and never
// exceeds dataSize, so the unsigned subtractions cannot wrap. One comment of 4 characters needs 2
// + 14 + 4 = 20 bytes. After a failure the comments read so far stay in the list.
int QDspCommentsChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 2)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t raw[kCommentHeader];
    int r = ReadBytes(file, raw, 2);
    if (r)
        return r;
    const uint16_t count = GetBe16(raw);
    m_comments.clear();
    if (count == 0)
        return QDSP_CHUNK_OK;
    if (dataSize < 2 + kCommentHeader)
        return QDSP_CHUNK_TOO_SMALL;
    uint64_t consumed = 2 + kCommentHeader;
    for (uint16_t i = 0; i < count; ++i)
    {
        r = ReadBytes(file, raw, sizeof raw);
        if (r)
            return r;
        const uint32_t length = GetBe32(raw + 10);
        // Tested before the string is made, so a false length cannot ask for more memory than the
        // chunk has bytes.
        if (dataSize - consumed < length)
            return QDSP_CHUNK_TOO_SMALL;
        std::string text(length, '\0');
        if (length)
        {
            r = ReadBytes(file, &text[0], length);
            if (r)
                return r;
            // Cuts the text at its first zero byte; consumed still grows by the stored length,
            // which is what was read.
            text.resize(strnlen(text.c_str(), length));
        }
        m_comments.emplace_back(GetBe16(raw), raw[2], raw[3], raw[4], raw[5], GetBe16(raw + 6), GetBe16(raw + 8), text);
        consumed += length;
        // Leaves before the test for a further header, since nothing has to follow the last
        // comment.
        if (i + 1 == count)
            break;
        if (dataSize - consumed < kCommentHeader)
            return QDSP_CHUNK_TOO_SMALL;
        consumed += kCommentHeader;
    }
    return QDSP_CHUNK_OK;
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
        // The length field has 32 bits; a longer text is cut so that field and bytes written
        // agree.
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
