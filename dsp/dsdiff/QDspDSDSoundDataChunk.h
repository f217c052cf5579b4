#pragma once
#include "QDspDffChunk.h"

// "DSD ": only the header of the sound data; the file object streams the samples
// and finishes the size after them.
class QDspDSDSoundDataChunk : public QDspDffChunk
{
public:
    QDspDSDSoundDataChunk();
    QDspDSDSoundDataChunk(const char* id, uint64_t position, uint64_t size);

    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;
};
