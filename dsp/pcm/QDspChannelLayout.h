#pragma once
#include <string>
#include <vector>

// Channel layouts as libsndfile's channel maps give them: one SF_CHANNEL_MAP_ value per
// channel, in the channels' order. An empty map, or one holding SF_CHANNEL_MAP_INVALID, says
// nothing about where a channel plays. Korvane's own channel order is the WAV order (L R C LFE
// Ls Rs ...); Ogg Vorbis files hold theirs in the order Vorbis defines, which these tables
// translate.
class QDspChannelLayout
{
public:
    // For 1 to 8 channels, the Korvane channel that file channel k of a Vorbis file holds is
    // entry k; nullptr for any other count, whose order Vorbis leaves open.
    static const int* VorbisOrder(int channels);

    // The layout a count stands for when nothing else is known (for 1 to 8 channels the
    // layouts Vorbis defines, in WAV order); empty beyond 8.
    static std::vector<int> Usual(int channels);

    // Whether map names a distinct position for each of channels channels.
    static bool IsComplete(const std::vector<int>& map, int channels);

    // Whether any entry names a position.
    static bool SaysAnything(const std::vector<int>& map);

    // The position of a DSDIFF channel ID ("SLFT", "C   ", ...); SF_CHANNEL_MAP_INVALID for
    // IDs with none.
    static int FromDsdiffId(const std::string& id);

    // The layout of a target that takes channels channels from the first on of a job whose
    // channels have the layout job: that run of it when it is complete; the usual one for the
    // count when the job's layout says something it cannot carry (channels of several files
    // that clash, or some unknown); empty when the job's says nothing.
    static std::vector<int> ForRun(const std::vector<int>& job, int first, int channels);
};
