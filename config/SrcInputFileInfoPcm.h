#pragma once
#include <sndfile.h>

#include "SrcInputFileInfo.h"

// A PCM input that libsndfile reads: its stream description as opening it filled it.
class SrcInputFileInfoPcm : public SrcInputFileInfo
{
public:
    SrcInputFileInfoPcm();
    SrcInputFileInfoPcm(const SrcInputFileInfoPcm&) = default;
    SrcInputFileInfoPcm& operator=(const SrcInputFileInfoPcm&) = default;
    ~SrcInputFileInfoPcm() override;

    // Refuses (and logs, verbose or not) rates, containers and encodings that
    // the conversions cannot read; verbose adds libsndfile's anatomy of the file.
    bool Analyse(const wxFileName& file, bool verbose) override;
    int GetSampleRate() const override { return m_info.samplerate; }
    uint64_t GetLength() const override { return m_info.frames < 0 ? 0 : (uint64_t)m_info.frames; }
    int GetChannels() const override { return m_info.channels; }
    int GetType() const override { return 0; }

    // Same file and the same stream description in all six fields.
    virtual bool IsIdentical(const SrcInputFileInfoPcm& other) const;

    const SF_INFO& GetInfo() const { return m_info; }
    int GetFormat() const { return m_info.format; }

private:
    SF_INFO m_info;
};
