/*
 * Stands in the chunk tree for the sound data while reading and writing none of it, so both
 * methods simply succeed.
 */
#include "QDspDSDSoundDataChunk.h"

QDspDSDSoundDataChunk::QDspDSDSoundDataChunk() : QDspDffChunk("DSD ") {}

QDspDSDSoundDataChunk::QDspDSDSoundDataChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size)
{
}

int QDspDSDSoundDataChunk::Read(QDspPosixFile&, uint64_t)
{
    return QDSP_CHUNK_OK;
}

int QDspDSDSoundDataChunk::WriteBody(QDspPosixFile&)
{
    return QDSP_CHUNK_OK;
}
