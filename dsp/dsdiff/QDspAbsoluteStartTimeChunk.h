#pragma once
#include "QDspDffChunk.h"

// "ABSS": the start time of the sound data as hours, minutes, seconds and samples.
class QDspAbsoluteStartTimeChunk : public QDspDffChunk
{
public:
    QDspAbsoluteStartTimeChunk();
    QDspAbsoluteStartTimeChunk(const char* id, uint64_t position, uint64_t size);
    // Childless, so a copy is complete: callers copy one prototype per output file.
    QDspAbsoluteStartTimeChunk(const QDspAbsoluteStartTimeChunk& other) = default;

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    // A time of 24 hours or more keeps hours at 23. A rate of 0 leaves the time unchanged.
    void SetFromSamples(uint64_t samples, int rate);
    // Hours above 23, minutes and seconds above 59 are clipped with a warning each.
    void ClipTime();

    uint16_t GetHours() const { return m_hours; }
    uint8_t GetMinutes() const { return m_minutes; }
    uint8_t GetSeconds() const { return m_seconds; }
    uint32_t GetSamples() const { return m_samples; }

private:
    uint16_t m_hours = 0;
    uint8_t m_minutes = 0;
    uint8_t m_seconds = 0;
    uint32_t m_samples = 0;
};
