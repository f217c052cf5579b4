#pragma once
#include "QDspDffChunk.h"

// "FS  ": the sample rate in Hz.
class QDspSampleRateChunk : public QDspDffChunk
{
public:
    explicit QDspSampleRateChunk(uint32_t sampleRate);
    // A chunk made while parsing starts at the single DSD rate.
    QDspSampleRateChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    uint32_t GetSampleRate() const { return m_sampleRate; }

private:
    uint32_t m_sampleRate;
};
