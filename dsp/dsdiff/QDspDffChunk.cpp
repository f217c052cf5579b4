/*
 * Reads and writes a tree of chunks, each an ID, a 64-bit size, a body and the children it owns.
 * ReadLocalChunks walks the headers in a byte range, asks the factory for an object and lets its
 * Read take the body. Write goes the other way: header, body, children, then Finish, which
 * measures the chunk by the file position and puts the real size into the header. Numbers are
 * big-endian, handled by Get and Put helpers that the derived chunks share.
 */
#include "QDspDffChunk.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "QDspLogMessage.h"
#include "QDspPosixFile.h"

QDspDffChunk::QDspDffChunk()
{
    Init();
}

QDspDffChunk::QDspDffChunk(const char* id)
{
    Init();
    SetId(id);
}

QDspDffChunk::QDspDffChunk(const char* id, uint64_t position, uint64_t size)
{
    Init();
    SetId(id);
    m_position = position;
    m_size = size;
}

// Children are left out: they are owned through raw pointers, and two parents would each delete
// them.
QDspDffChunk::QDspDffChunk(const QDspDffChunk& other)
{
    Init();
    memcpy(m_id, other.m_id, sizeof m_id);
    m_size = other.m_size;
    m_position = other.m_position;
}

QDspDffChunk::~QDspDffChunk()
{
    for (QDspDffChunk* c : m_children)
        delete c;
}

void QDspDffChunk::Init()
{
    memset(m_id, 0, sizeof m_id);
    m_size = 0;
    m_position = 0;
}

// Searches depth first, this chunk before its children, and returns the first match. The whole
// stored ID must agree, so "DSD" does not find "DSD ".
QDspDffChunk* QDspDffChunk::Find(const char* id)
{
    if (!id)
        return nullptr;
    if (strcmp(m_id, id) == 0)
        return this;
    for (QDspDffChunk* c : m_children)
        if (QDspDffChunk* found = c->Find(id))
            return found;
    return nullptr;
}

const QDspDffChunk* QDspDffChunk::Find(const char* id) const
{
    return const_cast<QDspDffChunk*>(this)->Find(id);
}

int QDspDffChunk::Count(const char* id) const
{
    if (!id)
        return 0;
    int n = strcmp(m_id, id) == 0 ? 1 : 0;
    for (const QDspDffChunk* c : m_children)
        n += c->Count(id);
    return n;
}

// Reads four bytes whatever they hold, so id must point to at least that many.
std::string QDspDffChunk::EscapedId(const char* id)
{
    // A header's ID may hold zero bytes, which would end a plain C text early.
    return id ? QDspEscapeText(std::string(id, 4)) : std::string();
}

// Takes ownership: the destructor deletes each entry, so a chunk may be added once and to one
// parent only.
void QDspDffChunk::AddChild(QDspDffChunk* chunk)
{
    if (chunk && chunk != this)
        m_children.push_back(chunk);
}

// The chunk is not deleted; ownership goes back to the caller.
bool QDspDffChunk::RemoveChild(QDspDffChunk* chunk)
{
    auto it = std::find(m_children.begin(), m_children.end(), chunk);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

const char* QDspDffChunk::GetId() const
{
    return m_id;
}

uint64_t QDspDffChunk::GetSize() const
{
    return m_size;
}

uint64_t QDspDffChunk::GetPosition() const
{
    return m_position;
}

void QDspDffChunk::SetId(const char* id)
{
    memset(m_id, 0, sizeof m_id);
    // A shorter ID keeps zeros in memory and gets its spaces only in PutId.
    if (id)
        strncpy(m_id, id, 4);
}

void QDspDffChunk::SetSize(uint64_t size)
{
    m_size = size;
}

void QDspDffChunk::SetPosition(uint64_t position)
{
    m_position = position;
}

void QDspDffChunk::Dump(std::ostream& os) const
{
    for (const QDspDffChunk* c : m_children)
        c->Dump(os);
    os << QDspEscapeText(m_id) << ": (" << m_position << ", " << m_size << ")\n";
}

// The size in the header is provisional until the body and children are out. The first error ends
// the writing and is returned.
int QDspDffChunk::Write(QDspPosixFile& file)
{
    int r = WriteHeader(file);
    if (r)
        return r;
    r = WriteBody(file);
    if (r)
        return r;
    for (QDspDffChunk* c : m_children)
    {
        r = c->Write(file);
        if (r)
            return r;
    }
    return Finish(file);
}

// Needs the file position at the end of the chunk's data, since the size is measured from there.
// The pad is written last and so is not counted: 19 data bytes give size 19 and one pad byte.
int QDspDffChunk::Finish(QDspPosixFile& file)
{
    int r = ComputeSize(file);
    if (!r)
        r = RewriteSize(file);
    if (!r && (m_size & 1))
    {
        const uint8_t pad = 0;
        r = WriteBytes(file, &pad, 1);
    }
    return r;
}

int QDspDffChunk::WriteHeader(QDspPosixFile& file)
{
    // ComputeSize and RewriteSize both work from this position.
    m_position = file.Tell();
    std::vector<uint8_t> header;
    PutId(header, m_id);
    PutBe64(header, m_size);
    return WriteBytes(file, header.data(), header.size());
}

int QDspDffChunk::RewriteSize(QDspPosixFile& file)
{
    const uint64_t here = file.Tell();
    // The size field follows the four ID bytes.
    if (file.SeekTo(m_position + 4))
        return QDSP_CHUNK_SEEK_FAILED;
    std::vector<uint8_t> size;
    PutBe64(size, m_size);
    int r = WriteBytes(file, size.data(), size.size());
    // The position is restored even after a failed write; otherwise later output would land behind
    // the size field, over data already written.
    if (file.SeekTo(here))
        return QDSP_CHUNK_SEEK_FAILED;
    return r;
}

int QDspDffChunk::ComputeSize(QDspPosixFile& file)
{
    const uint64_t here = file.Tell();
    // A chunk that ends before its own header was never written where it claims.
    if (here < m_position || here - m_position < HEADER_BYTES)
        return QDSP_CHUNK_SEEK_FAILED;
    // A chunk at 100 whose data end at 131 has size 131 - 100 - 12 = 19.
    m_size = here - m_position - HEADER_BYTES;
    return QDSP_CHUNK_OK;
}

// Returns the number of bytes read. The ID is set only from four bytes on and the size only from a
// full header, so callers give both a starting value.
int QDspDffChunk::ReadHeader(QDspPosixFile& file, char id[5], uint64_t& position, uint64_t& size)
{
    position = file.Tell();
    uint8_t raw[HEADER_BYTES];
    size_t got = 0;
    file.Read(raw, sizeof raw, &got);
    if (got >= 4)
    {
        memcpy(id, raw, 4);
        id[4] = '\0';
    }
    if (got == sizeof raw)
        size = GetBe64(raw + 4);
    return static_cast<int>(got);
}

// Handles the chunks from begin up to, but not including, end. Children added before an error stay
// in the tree.
int QDspDffChunk::ReadLocalChunks(QDspPosixFile& file, uint64_t begin, uint64_t end, LocalChunkFactory factory)
{
    uint64_t offset = begin;
    while (offset < end)
    {
        if (end - offset < HEADER_BYTES)
        {
            QDspLogMessage(QDspFormatString("Incomplete chunk header at offset %llu ignored.",
                                            static_cast<unsigned long long>(offset)),
                           QDSP_LOG_WARNING);
            return QDSP_CHUNK_OK;
        }
        if (file.SeekTo(offset))
            return QDSP_CHUNK_READ_FAILED;
        char id[5] = {0, 0, 0, 0, 0};
        uint64_t position = 0, size = 0;
        if (ReadHeader(file, id, position, size) != HEADER_BYTES)
            return QDSP_CHUNK_READ_FAILED;
        // Subtracting from the space left avoids adding a huge size to the offset, which could
        // wrap round. The check above keeps the subtraction from going below zero.
        const bool fits = size <= end - offset - HEADER_BYTES;
        // A null from the factory means the chunk is passed over by its size alone.
        if (QDspDffChunk* chunk = factory(id, position, size))
        {
            // The sound data are streamed, never read here; the file object checks their length on open.
            if (!fits && strcmp(id, "DSD ") != 0)
            {
                QDspLogMessage(std::string("Chunk (") + EscapedId(id) +
                                   QDspFormatString(") at offset %llu reaches beyond its container. Reading stopped.",
                                                    static_cast<unsigned long long>(offset)),
                               QDSP_LOG_WARNING);
                delete chunk;
                return QDSP_CHUNK_OUTSIDE;
            }
            int r = chunk->Read(file, size);
            // QDSP_CHUNK_SKIPPED costs only this chunk and the walk goes on; other errors end it.
            if (r && r != QDSP_CHUNK_SKIPPED)
            {
                QDspLogMessage(std::string("Chunk (") + EscapedId(id) +
                                   QDspFormatString(") at offset %llu is damaged (%i). Reading stopped.",
                                                    static_cast<unsigned long long>(offset), r),
                               QDSP_LOG_WARNING);
                delete chunk;
                return r;
            }
            if (r)
            {
                QDspLogMessage(std::string("Chunk (") + EscapedId(id) +
                                   QDspFormatString(") at offset %llu is damaged and skipped.",
                                                    static_cast<unsigned long long>(offset)),
                               QDSP_LOG_WARNING);
                delete chunk;
            }
            else
                AddChild(chunk);
        }
        // Reached by sound data or a chunk without an object; with its end outside the range,
        // nothing can follow it.
        if (!fits)
            return QDSP_CHUNK_OK;
        // The next offset comes from the header, not from where Read stopped, so unread body bytes
        // do no harm. At offset 100, size 19 gives 131, and the pad makes it 132.
        uint64_t next = offset + HEADER_BYTES + size;
        if (size & 1)
        {
            // A missing pad after the last chunk is accepted.
            if (next >= end)
                return QDSP_CHUNK_OK;
            ++next;
        }
        offset = next;
    }
    return QDSP_CHUNK_OK;
}

int QDspDffChunk::ReadBytes(QDspPosixFile& file, void* data, size_t bytes)
{
    return file.ReadExact(data, bytes) ? QDSP_CHUNK_READ_FAILED : QDSP_CHUNK_OK;
}

int QDspDffChunk::WriteBytes(QDspPosixFile& file, const void* data, size_t bytes)
{
    return file.Write(data, bytes) ? QDSP_CHUNK_WRITE_FAILED : QDSP_CHUNK_OK;
}

uint16_t QDspDffChunk::GetBe16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t QDspDffChunk::GetBe32(const uint8_t* p)
{
    // The casts come first because a plain byte is promoted to int, where a shift by 24 could
    // reach the sign bit.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint64_t QDspDffChunk::GetBe64(const uint8_t* p)
{
    return (static_cast<uint64_t>(GetBe32(p)) << 32) | GetBe32(p + 4);
}

// Appends the high byte first: 0x1234 goes out as 0x12, 0x34. The wider forms are built from this
// one, high half first.
void QDspDffChunk::PutBe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void QDspDffChunk::PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutBe16(out, static_cast<uint16_t>(v >> 16));
    PutBe16(out, static_cast<uint16_t>(v));
}

void QDspDffChunk::PutBe64(std::vector<uint8_t>& out, uint64_t v)
{
    PutBe32(out, static_cast<uint32_t>(v >> 32));
    PutBe32(out, static_cast<uint32_t>(v));
}

void QDspDffChunk::PutId(std::vector<uint8_t>& out, const char* id)
{
    // Shorter IDs are filled with spaces, longer ones cut to four characters.
    size_t n = id ? strnlen(id, 4) : 0;
    for (size_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(i < n ? id[i] : ' '));
}
