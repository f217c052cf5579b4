#pragma once
// Fixtures of the configuration tests: the common temporary folder and ramp files
// (TempFolder.h, PcmFile.h), and minimal modes over the configuration template.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "PcmFile.h"
#include "SrcConfigurationBaseImpl.h"
#include "SrcInputFileInfoPcm.h"
#include "SrcTargetFiles.h"
#include "TempFolder.h"

// The file name parts of a list of paths, for readable expectations.
inline std::vector<std::string> Names(const std::vector<wxString>& paths)
{
    std::vector<std::string> names;
    for (const wxString& p : paths)
        names.push_back(p.empty() ? std::string() : std::string(wxFileName(p).GetFullName().utf8_str()));
    return names;
}

// What a PCM target mode adds: a format word, a rate and bits per sample.
template <typename T> class TestMode : public SrcConfigurationBase<T>
{
public:
    int m_format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int m_rate = 44100;
    float m_bits = 16.0f;

    wxString GetModuleName() const override { return "TST"; }
    wxString GetModuleVersion() const override { return "1.0"; }
    int GetTargetRate() const override { return m_rate; }
    int SetTargetRate(int rate) override
    {
        m_rate = rate;
        return 0;
    }
    float GetTargetBitsPerSample() const override { return m_bits; }
    uint64_t GetMaxTargetFileSize() const override
    {
        switch (m_format & 0x0FFF0000)
        {
        case SF_FORMAT_W64:
        case SF_FORMAT_CAF:
        case SF_FORMAT_RAW:
        case SF_FORMAT_RF64: return std::numeric_limits<uint64_t>::max();
        default: return 0xFFFFFFFFu;
        }
    }
    wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                             bool stripChannel) const override
    {
        return SrcConfigurationBase<T>::ComposeTargetPath(folder, input, postfix, stripChannel,
                                                          SrcTargetExtensionForFormat(m_format));
    }
};

typedef TestMode<SrcInputFileInfoPcm> PcmMode;

// A record whose "file" is an entry of a table, so that lengths far beyond
// any file a test could write can reach the checks.
class FakeInput : public SrcInputFileInfo
{
public:
    struct Props
    {
        int rate;
        uint64_t frames;
        int channels;
    };
    static std::map<wxString, Props>& Table()
    {
        static std::map<wxString, Props> table;
        return table;
    }
    bool Analyse(const wxFileName& file, bool) override
    {
        auto it = Table().find(file.GetFullPath());
        if (it == Table().end())
            return false;
        m_props = it->second;
        m_file = file;
        m_valid = true;
        return true;
    }
    int GetSampleRate() const override { return m_props.rate; }
    uint64_t GetLength() const override { return m_props.frames; }
    int GetChannels() const override { return m_props.channels; }
    virtual bool IsIdentical(const FakeInput& other) const { return operator==(other); }

private:
    Props m_props = {0, 0, 0};
};

typedef TestMode<FakeInput> FakeMode;
