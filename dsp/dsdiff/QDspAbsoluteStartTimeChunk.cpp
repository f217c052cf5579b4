/*
 * Holds a start time and moves it between three forms: eight big-endian bytes in the file, a
 * sample count at a given rate, and the four time fields. Read and SetFromSamples both end in
 * ClipTime, so they leave hours of at most 23 and minutes and seconds of at most 59. Dump and
 * WriteBody use the fields as they stand.
 */
#include "QDspAbsoluteStartTimeChunk.h"

#include <ostream>

#include "QDspLogMessage.h"

QDspAbsoluteStartTimeChunk::QDspAbsoluteStartTimeChunk() : QDspDffChunk("ABSS") {}

QDspAbsoluteStartTimeChunk::QDspAbsoluteStartTimeChunk(const char* id, uint64_t position, uint64_t size)
    : QDspDffChunk(id, position, size)
{
}

void QDspAbsoluteStartTimeChunk::Dump(std::ostream& os) const
{
    QDspDffChunk::Dump(os);
    os << "  absolute start time: " << m_hours << ":" << static_cast<unsigned>(m_minutes) << ":"
       << static_cast<unsigned>(m_seconds) << "." << m_samples << "\n";
}

int QDspAbsoluteStartTimeChunk::Read(QDspPosixFile& file, uint64_t dataSize)
{
    if (dataSize < 8)
        return QDSP_CHUNK_TOO_SMALL;
    uint8_t raw[8];
    int r = ReadBytes(file, raw, sizeof raw);
    if (r)
        return r;
    // Two bytes of hours, one each of minutes and seconds, four of samples. Body bytes beyond
    // these eight are left unread.
    m_hours = GetBe16(raw);
    m_minutes = raw[2];
    m_seconds = raw[3];
    m_samples = GetBe32(raw + 4);
    ClipTime();
    return QDSP_CHUNK_OK;
}

int QDspAbsoluteStartTimeChunk::WriteBody(QDspPosixFile& file)
{
    std::vector<uint8_t> body;
    PutBe16(body, m_hours);
    body.push_back(m_minutes);
    body.push_back(m_seconds);
    PutBe32(body, m_samples);
    return WriteBytes(file, body.data(), body.size());
}

// Splits whole seconds from leftover samples: at rate 100, 366105 samples give s = 3661 with 5
// over, so the time is 1:01:01.5.
void QDspAbsoluteStartTimeChunk::SetFromSamples(uint64_t samples, int rate)
{
    if (rate <= 0)
        return;
    const uint64_t r = static_cast<uint64_t>(rate);
    const uint64_t s = samples / r;
    // Saturated rather than wrapped, so that ClipTime still sees a time beyond 23 hours.
    const uint64_t hours = s / 3600;
    m_hours = static_cast<uint16_t>(hours > 0xFFFF ? 0xFFFF : hours);
    m_minutes = static_cast<uint8_t>((s / 60) % 60);
    m_seconds = static_cast<uint8_t>(s % 60);
    m_samples = static_cast<uint32_t>(samples % r);
    // Only the hours are cut here: 25:10:00 becomes 23:10:00.
    ClipTime();
}

// The sample field is not checked, as the rate that would bound it is not known here.
void QDspAbsoluteStartTimeChunk::ClipTime()
{
    if (m_hours > 23)
    {
        QDspLogMessage(QDspFormatString("Hours in ABSS out of range. Allowed < 23, encountered %u. Clipped to 23.",
                                        static_cast<unsigned>(m_hours)),
                       QDSP_LOG_WARNING);
        m_hours = 23;
    }
    if (m_minutes > 59)
    {
        QDspLogMessage(QDspFormatString("Minutes in ABSS out of range. Allowed < 59, encountered %u. Clipped to 59.",
                                        static_cast<unsigned>(m_minutes)),
                       QDSP_LOG_WARNING);
        m_minutes = 59;
    }
    if (m_seconds > 59)
    {
        QDspLogMessage(QDspFormatString("Seconds in ABSS out of range. Allowed < 59, encountered %u. Clipped to 59.",
                                        static_cast<unsigned>(m_seconds)),
                       QDSP_LOG_WARNING);
        m_seconds = 59;
    }
}
