#pragma once
#include <cstdint>

#include "QDspDsStatus.h"

// Base through which a conversion holds its delta-sigma modulators: the
// option flags, the bit statistics and the level history points.
//
// Two kinds of statistics live here. The running point window (m_peakImbalance,
// m_peakInputSquare and the resets counted for the next point) spans block
// boundaries while the level history is on, so every point covers its full
// 65536 samples. The per-block report (m_resets and the status points) is what
// a caller collects after each block and then clears with ClearBlockReport;
// callers never clear the window fields themselves.
class QDspDeltaSigmaBase
{
public:
    QDspDeltaSigmaBase() {}
    virtual ~QDspDeltaSigmaBase() {}

    // Turns count samples, stride doubles apart, into bits packed eight to a
    // byte, earliest bit in the most significant place, set bit = +1. Each
    // completed byte goes to out, which then moves on by stride bytes; a byte
    // begun in one call is finished in the next.
    virtual void Process(char* out, const double* in, uint32_t count, int stride) = 0;

    // Clears the per-block report: the status point count and m_resets. The
    // peaks belong to the running point window while the level history is on
    // and are left alone; without it they restart here.
    void ClearBlockReport();

    bool m_track = false;
    bool m_stabilize = false;
    bool m_dither = false;
    bool m_levels = false;
    // Largest imbalance since the last level point (or, without the level
    // history, since the last ClearBlockReport).
    int32_t m_peakImbalance = 0;
    // max(ones, 28 - ones) over the last 28 bits, after the latest bit: 14 to 28.
    int32_t m_imbalance = 0;
    // Largest (half gain x input)^2 since the last level point.
    double m_peakInputSquare = 0.0;
    // Stabiliser resets since the last ClearBlockReport.
    int32_t m_resets = 0;
    QDspDsStatus m_status;

protected:
    // Stabiliser resets since the last level point.
    int32_t m_pointResets = 0;
};
