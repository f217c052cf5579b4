#pragma once
#include "QDspDffChunk.h"

// "LSCO": the loudspeaker configuration. Written when a caller passes one; skipped when reading.
class QDspLoudspeakerConfigurationChunk : public QDspDffChunk
{
public:
    explicit QDspLoudspeakerConfigurationChunk(uint16_t configuration = 0);
    QDspLoudspeakerConfigurationChunk(const char* id, uint64_t position, uint64_t size);

    void Dump(std::ostream& os) const override;
    int Read(QDspPosixFile& file, uint64_t dataSize) override;
    int WriteBody(QDspPosixFile& file) override;

    uint16_t GetConfiguration() const { return m_configuration; }

private:
    uint16_t m_configuration;
};
