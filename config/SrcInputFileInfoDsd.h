#pragma once
#include <string>
#include <vector>

#include "QDspComment.h"
#include "SrcInputFileInfo.h"

// Kind of a DSD file, by its extension: inputs must be DSDIFF; targets may be raw.
enum SrcDsdFileType
{
    SRC_DSD_FILE_UNKNOWN = 0,
    SRC_DSD_FILE_DSDIFF = 1, // "dff"
    SRC_DSD_FILE_RAW = 2     // "raw"
};

// A DSDIFF input read through QDspDffFile.
class SrcInputFileInfoDsd : public SrcInputFileInfo
{
public:
    SrcInputFileInfoDsd() {}
    SrcInputFileInfoDsd(const SrcInputFileInfoDsd&) = default;
    SrcInputFileInfoDsd& operator=(const SrcInputFileInfoDsd&) = default;
    ~SrcInputFileInfoDsd() override;

    // Every message of this probe is logged only when verbose. Refuses other
    // extensions, rates other than 2822400 and 5644800 Hz and files without channels.
    bool Analyse(const wxFileName& file, bool verbose) override;
    int GetSampleRate() const override { return m_sampleRate; }
    uint64_t GetLength() const override { return m_length; }
    int GetChannels() const override { return m_channels; }
    int GetType() const override { return 1; }

    // Same file, channels, rate, length, channel IDs and file type; comments take no part.
    virtual bool IsIdentical(const SrcInputFileInfoDsd& other) const;

    // One four-character ID per channel in file order, "" where the file names none;
    // bytes other than printable text escaped as "\xNN".
    const std::vector<std::string>& GetChannelIds() const { return m_channelIds; }
    int GetDsdFileType() const { return m_dsdFileType; }
    const std::vector<QDspComment>& GetComments() const { return m_comments; }

private:
    int m_channels = 0;
    int m_sampleRate = 0;
    uint64_t m_length = 0; // samples per channel: sound data bytes per channel x 8
    std::vector<std::string> m_channelIds;
    int m_dsdFileType = SRC_DSD_FILE_UNKNOWN;
    std::vector<QDspComment> m_comments;
};
