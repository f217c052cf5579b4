#pragma once
// The tests' one PCM file writer: doubles straight through libsndfile, with a broadcast-wave
// record and string tags when a fixture needs them.
#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

struct PcmFileExtras
{
    const void* bext = nullptr; // a broadcast-wave record as libsndfile takes it, history included
    int bextSize = 0;
    std::vector<std::pair<int, std::string>> tags; // (libsndfile string type, text)
};

// Channels of equal length, interleaved.
inline std::vector<double> Interleave(const std::vector<std::vector<double>>& channels)
{
    const size_t n = channels.size(), frames = n ? channels[0].size() : 0;
    std::vector<double> out(frames * n);
    for (size_t c = 0; c < n; ++c)
        for (size_t i = 0; i < frames; ++i)
            out[i * n + c] = channels[c][i];
    return out;
}

// False when libsndfile refuses the format, the record or a tag, or a frame or the close fails.
inline bool WritePcmFile(const std::string& path, int format, int rate, int channels,
                         const std::vector<double>& interleaved, const PcmFileExtras& extras = PcmFileExtras())
{
    SF_INFO info = SF_INFO();
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    bool ok = !extras.bext ||
              sf_command(f, SFC_SET_BROADCAST_INFO, const_cast<void*>(extras.bext), extras.bextSize) == SF_TRUE;
    for (const auto& tag : extras.tags)
        ok = ok && sf_set_string(f, tag.first, tag.second.c_str()) == 0;
    const sf_count_t frames = channels > 0 ? static_cast<sf_count_t>(interleaved.size()) / channels : 0;
    ok = ok && sf_writef_double(f, interleaved.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

inline bool WritePcmFile(const std::string& path, int format, int rate,
                         const std::vector<std::vector<double>>& channels,
                         const PcmFileExtras& extras = PcmFileExtras())
{
    return WritePcmFile(path, format, rate, static_cast<int>(channels.size()), Interleave(channels), extras);
}

// A short file of a quiet ramp (steps of 0.001, repeating every 100 samples), for tests that
// probe headers and lengths rather than measure audio.
inline bool WriteRampFile(const std::string& path, int rate, int channels, int frames,
                          int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    std::vector<double> data(static_cast<size_t>(frames > 0 ? frames : 0) *
                             static_cast<size_t>(channels > 0 ? channels : 0));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.001 * static_cast<double>(i % 100);
    return WritePcmFile(path, format, rate, channels, data);
}
