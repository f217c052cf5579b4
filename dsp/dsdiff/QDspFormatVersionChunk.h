/*
 * Declares the chunk that holds the version number, which Read replaces and WriteBody puts out.
 */
#pragma once
#include "QDspDffChunk.h"

// "FVER": the format version, written as 1.5.0.0.
class QDspFormatVersionChunk : public QDspDffChunk
{
public:
    QDspFormatVersionChunk();
    QDspFormatVersionChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    uint32_t GetVersion() const { return m_version; }

private:
    // One byte for each part, highest first: 01, 05, 00, 00.
    uint32_t m_version = 0x01050000;
};
