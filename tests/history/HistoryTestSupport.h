#pragma once
// Histories made in the test: modulator statuses with known points, temporary folders.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "QDspDsStatus.h"
#include "QDspScalarAudioBuffer.h"
#include "SrcModHistoryStore.h"
#include "TempFolder.h"

namespace histtest
{
// The statuses of channels modulators, each with the points of its channel.
struct Statuses
{
    explicit Statuses(int channels) : status(channels), buffer(static_cast<uint32_t>(channels))
    {
        for (int c = 0; c < channels; ++c)
        {
            status[c].reset(new QDspDsStatus());
            buffer[static_cast<uint32_t>(c)] = status[c].get();
        }
    }
    void Add(int channel, float input, float modulation, int resets)
    {
        status[channel]->AddPoint(input, modulation, resets);
    }
    void Clear()
    {
        for (auto& s : status)
            s->m_pointCount = 0;
    }
    std::vector<std::unique_ptr<QDspDsStatus>> status;
    QDspScalarAudioBuffer<const QDspDsStatus*> buffer;
};

// Appends points point count of every channel: input -p - c/10, modulation -p/2 - c, resets p % 5.
inline void AppendRamp(SrcModHistoryStore& store, int channels, int points, int firstPoint = 0)
{
    Statuses s(channels);
    for (int p = firstPoint; p < firstPoint + points; ++p)
        for (int c = 0; c < channels; ++c)
            s.Add(c, -static_cast<float>(p) - c / 10.0f, -p / 2.0f - c, p % 5);
    store.AppendPoints(s.buffer);
}

// Two channels as a master shows them: the input near -10 dB with a slow swell, the
// modulation level a few dB above, pushed to the limit at a few spots where the modulator reset.
inline void AppendMaster(SrcModHistoryStore& store, int points)
{
    Statuses s(2);
    for (int p = 0; p < points; ++p)
        for (int c = 0; c < 2; ++c)
        {
            const float swell = static_cast<float>(4.0 * std::sin(p / 40.0 + c));
            const float input = -11.0f + swell + (p % 7) * 0.3f;
            const bool hot = (c == 0 && (p == points - 60 || p == points - 20)) || (c == 1 && p == points - 45);
            s.Add(c, input, hot ? 3.0f : input + 6.5f, hot ? (c == 0 ? 40 : 100) : 0);
        }
    store.AppendPoints(s.buffer);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t v)
{
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A folder of its own under the temporary folder, removed with everything in it.
using TempDir = TempFolder;
} // namespace histtest
