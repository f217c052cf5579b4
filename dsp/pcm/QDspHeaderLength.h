#pragma once
#include <cstdint>
#include <string>

// The length a PCM file's header gives, read from the header itself: libsndfile gives the
// frames a file really holds, so a file cut short shows only by comparing the two. Every chunk
// size is checked against the file's size before the walk moves on.
class QDspHeaderLength
{
public:
    // For WAV, WAVE_FORMAT_EXTENSIBLE, RF64 and AIFF files (format as libsndfile gives it):
    // true, with the frames the header gives, when the header says; false for other formats
    // and headers it cannot walk.
    static bool GetClaimedFrames(const std::string& path, int format, uint64_t& frames);
};
