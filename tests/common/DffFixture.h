#pragma once
// DSDIFF files made by a test through the program's own writer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDffFile.h"
#include "QDspSampleRateChunk.h"

// What a file holds besides its sound.
struct DffExtras
{
    DffExtras(std::vector<std::string> comments_ = {}, std::vector<std::string> ids_ = {})
        : comments(std::move(comments_)), ids(std::move(ids_))
    {
    }
    std::vector<std::string> comments;
    std::vector<std::string> ids; // empty: the standard IDs for the channel count
    uint64_t startSample = 0;     // 0: no start time
};

// Byte frames (one byte per channel, interleaved) as a DSDIFF file. A file without channels
// gets no sound, since there is no frame to write.
inline bool WriteDff(const std::string& path, uint32_t rate, int channels, const std::vector<unsigned char>& frames,
                     const DffExtras& extras = {})
{
    QDspChannelsChunk* chnl = new QDspChannelsChunk();
    chnl->SetStandardIds(channels);
    if (!extras.ids.empty())
        chnl->GetIds() = extras.ids;
    QDspCommentsChunk* comt = nullptr;
    if (!extras.comments.empty())
    {
        comt = new QDspCommentsChunk();
        for (const std::string& text : extras.comments)
            comt->AddComment(0, 0, text);
    }
    QDspAbsoluteStartTimeChunk* start = nullptr;
    if (extras.startSample > 0)
    {
        start = new QDspAbsoluteStartTimeChunk();
        start->SetFromSamples(extras.startSample, static_cast<int>(rate));
    }
    QDspDffFile file;
    if (file.OpenWrite(path.c_str(), chnl, new QDspSampleRateChunk(rate), new QDspCompressionTypeChunk(), comt, start,
                       nullptr) != QDSP_DFF_OK)
        return false;
    bool ok = true;
    if (channels > 0)
        ok = file.WriteDsd(frames.data(), static_cast<uint32_t>(frames.size() / static_cast<size_t>(channels))) ==
             QDSP_DFF_OK;
    return file.Close() == QDSP_DFF_OK && ok;
}

// byteFrames x 8 samples per channel of one byte pattern; 0x69 is the idle pattern, a level of zero.
inline bool WriteDff(const std::string& path, uint32_t rate, int channels, uint32_t byteFrames,
                     const DffExtras& extras = {}, unsigned char pattern = 0x69)
{
    const size_t count = channels > 0 ? static_cast<size_t>(byteFrames) * static_cast<size_t>(channels) : 0;
    return WriteDff(path, rate, channels, std::vector<unsigned char>(count, pattern), extras);
}
