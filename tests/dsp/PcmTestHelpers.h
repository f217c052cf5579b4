#pragma once
// Small fixtures for the PCM sink, source, metadata and ID3 tests: sink formats, routing
// tables, and files read straight through libsndfile. The temporary folder, the file writer
// and the sine fit are the tests' common ones.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PcmFile.h"
#include "QDspNChAudioBuffer.h"
#include "QDspRoutingTable.h"
#include "QDspSink.h"
#include "SineFit.h"
#include "TempFolder.h"

namespace pcmtest
{

inline QDspSinkFormat Format(int format, int channels, int rate = 44100, float quality = 0.5f)
{
    QDspSinkFormat f;
    f.samplerate = rate;
    f.channels = channels;
    f.format = format;
    f.vbrQuality = quality;
    return f;
}

inline QDspRoutingTable Routing(const std::vector<int>& entries)
{
    QDspRoutingTable t(static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        t[static_cast<uint32_t>(i)] = entries[i];
    return t;
}

inline QDspRoutingTable Identity(int channels)
{
    std::vector<int> e;
    for (int c = 0; c < channels; ++c)
        e.push_back(c);
    return Routing(e);
}

struct FileData
{
    SF_INFO info;
    std::vector<double> samples; // interleaved
    bool ok = false;
    double At(sf_count_t frame, int channel) const
    {
        return samples[static_cast<size_t>(frame * info.channels + channel)];
    }
};

// Reads a whole file through libsndfile; raw files need their format given.
inline FileData ReadFile(const std::string& path, const SF_INFO* raw = nullptr)
{
    FileData d;
    std::memset(&d.info, 0, sizeof d.info);
    if (raw)
        d.info = *raw;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &d.info);
    if (!f)
        return d;
    d.samples.resize(static_cast<size_t>(d.info.frames * d.info.channels));
    sf_count_t got = sf_readf_double(f, d.samples.data(), d.info.frames);
    d.ok = got == d.info.frames && sf_error(f) == SF_ERR_NO_ERROR;
    sf_close(f);
    return d;
}

inline std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void PutFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace pcmtest
