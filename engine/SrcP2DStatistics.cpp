// SrcP2DJob's modulator statistics: the level history and the logged resets.
#include "SrcP2DJob.h"

#include <algorithm>

#include "SrcFormatText.h"
#include "SrcLogMessage.h"

void SrcP2DJob::UpdateHistory()
{
    // The channel threads wait for the next block, so the statuses hold still.
    if (SrcModHistoryReport* history = m_settings.history)
    {
        // Only whole points of samples that reached the targets.
        uint64_t limit = m_byteFramesWritten * 8 / HISTORY_POINT_SAMPLES;
        if (limit > m_historyPointLimit)
            limit = m_historyPointLimit;
        const uint64_t room = limit > m_historyPoints ? limit - m_historyPoints : 0;
        uint32_t taken = UINT32_MAX;
        for (size_t c = 0; c < m_modulators.size() && c < m_statuses.Count(); ++c)
        {
            QDspDsStatus& status = m_modulators[c]->m_status;
            if (status.m_pointCount > room)
                status.m_pointCount = static_cast<uint32_t>(room);
            taken = std::min(taken, status.m_pointCount);
            m_statuses[static_cast<uint32_t>(c)] = &status;
        }
        if (taken != UINT32_MAX)
            m_historyPoints += taken;
        history->JobPoints(m_statuses);
    }
    for (QDspDeltaSigmaBase* modulator : m_modulators)
        modulator->ClearBlockReport();
}

void SrcP2DJob::ReportModulatorResets()
{
    for (size_t c = m_modulators.size(); c-- > 0;)
    {
        QDspDeltaSigmaBase* modulator = m_modulators[c];
        if (modulator->m_resets > 0)
        {
            // The DSD sample at the end of the piece that reset last: the source has read the
            // whole block, but the resets come from what has been modulated.
            const uint64_t blockStart = (m_source.GetBlocksRead() - 1) * static_cast<uint64_t>(m_outputBlock);
            const uint64_t position = blockStart + (c < m_resetEnds.size() ? m_resetEnds[c] : m_outputBlock);
            SrcLogMessage(wxString::Format("Modulator resets (%i) in channel %i at: ", modulator->m_resets,
                                           static_cast<int>(c) + 1) +
                              SrcFormatDuration(position, m_dsdRate),
                          SRC_LOG_WARNING);
        }
        modulator->ClearBlockReport();
    }
}
