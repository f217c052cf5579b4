#pragma once
// The DSDIFF reader's fuzz body, shared by the libFuzzer target and the corpus
// test: the bytes become a file (a memfd), which is opened, probed, copied,
// read block by block to its end and closed. Returns 0, or the number of the
// invariant that broke.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzMemFile.h"
#include "QDspDffFile.h"

namespace korvane_fuzz
{
inline int ExerciseDsdiffReader(const std::string& path, uint64_t fileSize)
{
    QDspDffFile file;
    if (file.OpenRead(path.c_str()) != 0)
        return file.GetByteFrameCount() == 0 && file.IsEof() && file.Close() == 6 ? 0 : 1;

    std::ostringstream dump;
    file.Dump(dump);
    (void)file.GetSampleRate();
    (void)file.GetStartSample();
    if (const std::vector<QDspComment>* comments = file.GetComments())
        for (const QDspComment& c : *comments)
            if (c.GetText().size() > fileSize)
                return 2;
    const int channels = file.GetChannelCount();
    if (channels <= 0 || channels > 0xFFFF)
        return 3;
    for (int c = 0; c < channels; ++c)
        if (!file.GetChannelId(c))
            return 4;
    if (file.GetChannelId(channels) || file.GetChannelId(-1))
        return 4;
    const uint64_t frames = file.GetByteFrameCount();
    if (frames * static_cast<uint64_t>(channels) > fileSize)
        return 5;

    // A copy opens the same file anew and must see the same data.
    QDspDffFile copy(file);
    if (copy.GetByteFrameCount() != frames)
        return 6;

    // Blocks stay small whatever the channel count: the buffer never outgrows the file by much.
    const uint64_t blockFrames = channels >= 4096 ? 1 : 4096 / static_cast<uint64_t>(channels);
    std::vector<unsigned char> block(static_cast<size_t>(blockFrames) * static_cast<size_t>(channels));
    const uint32_t silenceSamples = 100; // 13 byte frames
    if (file.SetTrailingSilence(silenceSamples) != 0)
        return 7;
    const uint64_t maxBlocks = frames / blockFrames + (silenceSamples / 8 + 1) + 2;
    uint64_t blocks = 0;
    while (!file.IsEof())
    {
        if (++blocks > maxBlocks)
            return 8;
        file.ReadDsd(block.data(), blockFrames);
    }
    file.ReadDsd(block.data(), blockFrames);
    for (unsigned char b : block)
        if (b != 0xAA)
            return 9;
    if (copy.Close() != 0 || file.Close() != 0 || file.Close() != 6)
        return 10;
    return 0;
}

inline int FuzzDsdiffBytes(const uint8_t* data, size_t size)
{
    return WithMemFile("korvane-dsdiff", data, size,
                       [&](const std::string& path) { return ExerciseDsdiffReader(path, size); });
}
} // namespace korvane_fuzz
