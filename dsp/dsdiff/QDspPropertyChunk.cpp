/*
 * Reads and writes the property chunk, a container that starts with a four-byte type followed by
 * its own local chunks. Read checks the size and the type, then lets ReadLocalChunks walk the
 * rest, with CreatePropertyChild choosing the class for each id.
 */
#include "QDspPropertyChunk.h"

#include <cstring>
#include <ostream>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspLogMessage.h"
#include "QDspPosixFile.h"
#include "QDspSampleRateChunk.h"

namespace
{
// The sample rate id is "FS" with two spaces, since ids are four characters wide. A null result
// means that no object is made for the chunk.
QDspDffChunk* CreatePropertyChild(const char* id, uint64_t position, uint64_t size)
{
    if (strcmp(id, "FS  ") == 0)
        return new QDspSampleRateChunk(id, position, size);
    if (strcmp(id, "CHNL") == 0)
        return new QDspChannelsChunk(id, position, size);
    if (strcmp(id, "CMPR") == 0)
        return new QDspCompressionTypeChunk(id, position, size);
    if (strcmp(id, "ABSS") == 0)
        return new QDspAbsoluteStartTimeChunk(id, position, size);
    if (strcmp(id, "LSCO") == 0)
        QDspLogMessage("LSCO chunk not supported.", QDSP_LOG_WARNING);
    else
        QDspLogMessage("Unknown chunk (" + QDspDffChunk::EscapedId(id) + ").", QDSP_LOG_WARNING);
    return nullptr;
}
} // namespace

QDspPropertyChunk::QDspPropertyChunk() : QDspDffChunk("PROP"), m_type{"SND "} {}

QDspPropertyChunk::QDspPropertyChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_type{"SND "}
{
}

void QDspPropertyChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  property type: " << m_type << "\n";
}

int QDspPropertyChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 4)
        return QDSP_CHUNK_TOO_SMALL;
    // Taken before the type is read, because dataSize counts from here. With begin 100 and
    // dataSize 50 the local chunks lie from 104 to 150.
    const uint64_t begin = file.Tell();
    // Keeps begin + dataSize below from wrapping round to a small end position.
    if (dataSize > UINT64_MAX - begin)
        return QDSP_CHUNK_OUTSIDE;
    char type[5] = {0, 0, 0, 0, 0};
    int r = ReadBytes(file, type, 4);
    if (r)
        return r;
    if (memcmp(type, "SND ", 4) != 0)
        return QDSP_CHUNK_NOT_SND;
    // Copies five bytes, so the terminating zero that Dump relies on comes along.
    memcpy(m_type, type, sizeof m_type);
    return ReadLocalChunks(file, begin + 4, begin + dataSize, CreatePropertyChild);
}

int QDspPropertyChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutId(body, m_type);
    return WriteBytes(file, body.data(), body.size());
}
