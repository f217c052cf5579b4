#pragma once
// Small fixtures for the PCM sink, source, metadata and ID3 tests: a temporary folder
// per test, files written and read straight through libsndfile, and a sine fit.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QDspNChAudioBuffer.h"
#include "QDspRoutingTable.h"
#include "QDspSink.h"

namespace pcmtest {

// A fresh folder under the test temp dir, removed with its contents at the end.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = testing::TempDir() + "korvane-pcm-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        m_path = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    bool Ok() const { return !m_path.empty(); }

private:
    std::string m_path;
};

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
    std::vector<double> samples;  // interleaved
    bool ok = false;
    double At(sf_count_t frame, int channel) const { return samples[static_cast<size_t>(frame * info.channels + channel)]; }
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

// Writes interleaved doubles straight through libsndfile (fixtures for the source).
inline bool WriteFile(const std::string& path, int format, int channels, int rate, const std::vector<double>& interleaved,
                      const char* title = nullptr)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    if (title)
        sf_set_string(f, SF_STR_TITLE, title);
    sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    bool ok = sf_writef_double(f, interleaved.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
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

// Least-squares fit of a sin + b cos + c at a known frequency; amplitude and the rms
// of what is left.
struct SineFit
{
    double amplitude;
    double residualRms;
};

inline SineFit FitSine(const std::vector<double>& x, double cyclesPerSample, size_t from = 0)
{
    double s[3][3] = {{0}}, r[3] = {0};
    for (size_t i = from; i < x.size(); ++i)
    {
        double w = 2.0 * 3.14159265358979323846 * cyclesPerSample * static_cast<double>(i);
        double b[3] = {std::sin(w), std::cos(w), 1.0};
        for (int p = 0; p < 3; ++p)
        {
            r[p] += b[p] * x[i];
            for (int q = 0; q < 3; ++q)
                s[p][q] += b[p] * b[q];
        }
    }
    // Gaussian elimination on the 3x3 normal equations.
    for (int p = 0; p < 3; ++p)
        for (int q = p + 1; q < 3; ++q)
        {
            double m = s[q][p] / s[p][p];
            for (int k = 0; k < 3; ++k)
                s[q][k] -= m * s[p][k];
            r[q] -= m * r[p];
        }
    double c[3];
    for (int p = 2; p >= 0; --p)
    {
        double v = r[p];
        for (int k = p + 1; k < 3; ++k)
            v -= s[p][k] * c[k];
        c[p] = v / s[p][p];
    }
    double e = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        double w = 2.0 * 3.14159265358979323846 * cyclesPerSample * static_cast<double>(i);
        double d = x[i] - (c[0] * std::sin(w) + c[1] * std::cos(w) + c[2]);
        e += d * d;
    }
    return {std::hypot(c[0], c[1]), std::sqrt(e / static_cast<double>(x.size() - from))};
}

}  // namespace pcmtest
