// SrcP2DJob's DSDIFF targets: their chunks, opening and discarding.
#include "SrcP2DJob.h"

#include <sstream>

#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspBwfInfo.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspSampleRateChunk.h"
#include "QDspVersion.h"
#include "SrcConfigurationP2D.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"

// Both macros are filled in when this source is compiled, so the text names the build and is the
// same for every job that build runs.
std::string SrcP2DJob::CommentText()
{
    return std::string("Quelmar Labs Korvane " KORVANE_VERSION_TEXT " (") + __DATE__ + ", " + __TIME__ + ")";
}

// Returns a new chunk that belongs to the caller, or null once the reason has been logged. A count
// or a list that does not match ends the job here, before any file is created for it.
QDspChannelsChunk* SrcP2DJob::BuildChannelsChunk(const SrcConfigurationP2D& config, int channels)
{
    if (config.GetChannelMode() == SRC_CHANNEL_MODE_AUTO)
    {
        QDspChannelsChunk* chunk = new QDspChannelsChunk();
        chunk->SetStandardIds(channels);
        // The count the chunk ends up with is the test for a standard layout: when it differs from
        // the number asked for, the chunk would not describe the sound data and is deleted.
        if (chunk->GetChannelCount() == channels)
            return chunk;
        delete chunk;
        SrcLogMessage(wxString::Format("No standard channel IDs for %i channels - aborting job.", channels),
                      SRC_LOG_ERROR);
        return nullptr;
    }
    if (config.GetChannelMode() == SRC_CHANNEL_MODE_CUSTOM)
    {
        // One descriptor a channel, no more and no fewer: 5 strings for a 6-channel target are
        // refused.
        if (static_cast<int>(config.GetChannelStrings().size()) != channels)
        {
            SrcLogMessage("Custom channel descriptors do not match channel count of output file - aborting job.",
                          SRC_LOG_ERROR);
            return nullptr;
        }
        // In channel order: ID c names channel c of the sound data.
        std::vector<std::string> ids;
        for (const wxString& id : config.GetChannelStrings())
            ids.push_back(std::string(id.utf8_str()));
        QDspChannelsChunk* chunk = new QDspChannelsChunk();
        chunk->GetIds() = ids;
        return chunk;
    }
    SrcLogMessage("Invalid DSD channel mode - aborting job.", SRC_LOG_ERROR);
    return nullptr;
}

// targetChannels is read at the index of each path, so it needs at least as many entries as paths.
// On false, the targets opened so far stay in m_targets until DiscardTargets.
bool SrcP2DJob::OpenTargetFiles(const std::vector<std::string>& paths, const std::vector<int>& targetChannels)
{
    // One stamp for every target of the job.
    QDspCommentsChunk comment;
    comment.AddComment(0, 0, CommentText());

    QDspAbsoluteStartTimeChunk start;
    QDspBwfInfo bext;
    // Only source 0 is asked. Without broadcast info, start stays as constructed and still goes
    // into each target.
    if (m_source.GetBroadcastInfo(0, bext))
    {
        // The reference counts samples since midnight, so it has to follow the rate: 44100 at
        // 44100 Hz is one second, which is 2822400 at a DSD rate of 2822400 Hz. The latency shift
        // comes after that, on the DSD-rate count.
        const uint64_t samples = SrcConvertTimeReference(bext.GetTimeReference(), m_inRate, m_dsdRate);
        start.SetFromSamples(SrcShiftTimeReference(samples, m_latency), m_dsdRate);
        std::ostringstream dump;
        start.Dump(dump);
        SrcLogMessage("Target " + wxString::FromUTF8(dump.str().c_str()), SRC_LOG_INFO);
    }

    // Room for all first: an open target must not move.
    m_targets.reserve(paths.size());
    for (size_t f = 0; f < paths.size(); ++f)
    {
        // Built before the target is added, so that a bad channel setup leaves no unopened entry
        // in m_targets.
        QDspChannelsChunk* channels = BuildChannelsChunk(*m_settings.config, targetChannels[f]);
        if (!channels)
            return false;
        // Added before it is opened: a target whose OpenWrite fails is in the list too, and
        // DiscardTargets reaches it.
        m_targets.emplace_back();
        const int result = m_targets.back().OpenWrite(paths[f].c_str(), channels, new QDspSampleRateChunk(m_dsdRate),
                                                      new QDspCompressionTypeChunk(), new QDspCommentsChunk(comment),
                                                      new QDspAbsoluteStartTimeChunk(start), nullptr);
        if (result != QDSP_DFF_OK)
        {
            SrcLogMessage(wxString::Format("Creating target file failed with %i - aborting job.", result),
                          SRC_LOG_ERROR);
            return false;
        }
    }
    return true;
}

// The result is false in every case, so a caller that gives up can return it as its own.
bool SrcP2DJob::DiscardTargets()
{
    // A job that never began has no EndJob: its targets would stay behind as empty files.
    for (QDspDffFile& target : m_targets)
        target.Discard();
    return false;
}
