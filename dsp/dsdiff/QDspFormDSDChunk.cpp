/*
 * Parses the root of a DSDIFF file and writes its form type. Read checks the FRM8 header, then the
 * form type, and then passes the rest to ReadLocalChunks with CreateFormChild as the factory for
 * the chunks found there. Each step reads on from where the one before it stopped, so their order
 * is fixed.
 */
#include "QDspFormDSDChunk.h"

#include <cstring>

#include "QDspCommentsChunk.h"
#include "QDspDSDSoundDataChunk.h"
#include "QDspFormatVersionChunk.h"
#include "QDspLogMessage.h"
#include "QDspPosixFile.h"
#include "QDspPropertyChunk.h"

namespace
{
// Whole strings are compared, so id must end in a zero byte and the trailing space of "DSD "
// counts. An id without a class here is logged and gives a null pointer instead of an object.
QDspDffChunk* CreateFormChild(const char* id, uint64_t position, uint64_t size)
{
    if (strcmp(id, "FVER") == 0)
        return new QDspFormatVersionChunk(id, position, size);
    if (strcmp(id, "PROP") == 0)
        return new QDspPropertyChunk(id, position, size);
    if (strcmp(id, "DSD ") == 0)
        return new QDspDSDSoundDataChunk(id, position, size);
    if (strcmp(id, "COMT") == 0)
        return new QDspCommentsChunk(id, position, size);
    if (strcmp(id, "DST ") == 0)
        QDspLogMessage("DST chunk not supported.", QDSP_LOG_WARNING);
    else if (strcmp(id, "DSTI") == 0)
        QDspLogMessage("DSTI chunk not supported.", QDSP_LOG_WARNING);
    else if (strcmp(id, "DIIN") == 0)
        QDspLogMessage("DIIN chunk not supported.", QDSP_LOG_WARNING);
    else
        QDspLogMessage("Unknown chunk (" + QDspDffChunk::EscapedId(id) + ").", QDSP_LOG_WARNING);
    return nullptr;
}
} // namespace

QDspFormDSDChunk::QDspFormDSDChunk() : QDspDffChunk("FRM8"), m_type{"DSD "} {}

QDspFormDSDChunk::QDspFormDSDChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size), m_type{"DSD "}
{
}

int QDspFormDSDChunk::Read(QDspPosixFile& file, uint64_t bound)
{
    char id[5] = {0, 0, 0, 0, 0};
    uint64_t position = 0, size = 0;
    if (ReadHeader(file, id, position, size) != HEADER_BYTES || strcmp(id, "FRM8") != 0)
        return QDSP_CHUNK_NOT_FRM8;
    char type[5] = {0, 0, 0, 0, 0};
    if (ReadBytes(file, type, 4) || memcmp(type, "DSD ", 4) != 0)
        return QDSP_CHUNK_NOT_DSD_FORM;
    // Stored after both checks, so a rejected file leaves the old position and size in place.
    SetPosition(position);
    SetSize(size);
    return ReadLocalChunks(file, file.Tell(), bound, CreateFormChild);
}

int QDspFormDSDChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutId(body, m_type);
    return WriteBytes(file, body.data(), body.size());
}
