/*
 * Restarts a modulator's block report; m_pointResets stays for the open level point.
 */
#include "QDspDeltaSigmaBase.h"

void QDspDeltaSigmaBase::ClearBlockReport()
{
    m_status.m_pointCount = 0;
    m_resets = 0;
    if (!m_levels)
    {
        m_peakImbalance = 0;
        m_peakInputSquare = 0.0;
    }
}
