#include "QDspChannelLayout.h"

#include <sndfile.h>

#include <algorithm>

namespace
{
// The Vorbis orders: L C R (3), L R Ls Rs (4), L C R Ls Rs (5), L C R Ls Rs LFE (5.1),
// L C R Ls Rs Cs LFE (6.1), L C R Ls Rs Lb Rb LFE (7.1), each entry the WAV-order channel.
const int kVorbis1[] = {0};
const int kVorbis2[] = {0, 1};
const int kVorbis3[] = {0, 2, 1};
const int kVorbis4[] = {0, 1, 2, 3};
const int kVorbis5[] = {0, 2, 1, 3, 4};
const int kVorbis6[] = {0, 2, 1, 4, 5, 3};
const int kVorbis7[] = {0, 2, 1, 5, 6, 4, 3};
const int kVorbis8[] = {0, 2, 1, 6, 7, 4, 5, 3};
const int* const kVorbisOrders[] = {kVorbis1, kVorbis2, kVorbis3, kVorbis4, kVorbis5, kVorbis6, kVorbis7, kVorbis8};
} // namespace

const int* QDspChannelLayout::VorbisOrder(int channels)
{
    return channels >= 1 && channels <= 8 ? kVorbisOrders[channels - 1] : nullptr;
}

std::vector<int> QDspChannelLayout::Usual(int channels)
{
    const int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER, LFE = SF_CHANNEL_MAP_LFE;
    const int BL = SF_CHANNEL_MAP_REAR_LEFT, BR = SF_CHANNEL_MAP_REAR_RIGHT, BC = SF_CHANNEL_MAP_REAR_CENTER;
    const int SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;
    switch (channels)
    {
    case 1: return {SF_CHANNEL_MAP_MONO};
    case 2: return {L, R};
    case 3: return {L, R, C};
    case 4: return {L, R, BL, BR};
    case 5: return {L, R, C, BL, BR};
    case 6: return {L, R, C, LFE, BL, BR};
    case 7: return {L, R, C, LFE, BC, SL, SR};
    case 8: return {L, R, C, LFE, BL, BR, SL, SR};
    default: return {};
    }
}

bool QDspChannelLayout::IsComplete(const std::vector<int>& map, int channels)
{
    if (channels <= 0 || map.size() != static_cast<size_t>(channels))
        return false;
    std::vector<int> sorted(map);
    std::sort(sorted.begin(), sorted.end());
    return sorted[0] > SF_CHANNEL_MAP_INVALID && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

bool QDspChannelLayout::SaysAnything(const std::vector<int>& map)
{
    for (int position : map)
        if (position != SF_CHANNEL_MAP_INVALID)
            return true;
    return false;
}

int QDspChannelLayout::FromDsdiffId(const std::string& id)
{
    std::string name(id);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // Surrounds as the back pair: the usual 5.1 of a WAV file.
    static const struct
    {
        const char* id;
        int position;
    } kIds[] = {{"SLFT", SF_CHANNEL_MAP_LEFT},    {"SRGT", SF_CHANNEL_MAP_RIGHT},   {"MLFT", SF_CHANNEL_MAP_LEFT},
                {"MRGT", SF_CHANNEL_MAP_RIGHT},   {"C", SF_CHANNEL_MAP_CENTER},     {"LFE", SF_CHANNEL_MAP_LFE},
                {"LS", SF_CHANNEL_MAP_REAR_LEFT}, {"RS", SF_CHANNEL_MAP_REAR_RIGHT}};
    for (const auto& entry : kIds)
        if (name == entry.id)
            return entry.position;
    return SF_CHANNEL_MAP_INVALID;
}

std::vector<int> QDspChannelLayout::ForRun(const std::vector<int>& job, int first, int channels)
{
    // Every run of a complete layout is complete.
    const bool inside =
        first >= 0 && channels > 0 && static_cast<size_t>(first) + static_cast<size_t>(channels) <= job.size();
    if (inside && IsComplete(job, static_cast<int>(job.size())))
        return std::vector<int>(job.begin() + first, job.begin() + first + channels);
    return SaysAnything(job) ? Usual(channels) : std::vector<int>();
}
