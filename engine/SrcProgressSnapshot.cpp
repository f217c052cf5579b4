#include "SrcProgressSnapshot.h"

SrcProgressFigures SrcProgressFigures::Of(const SrcProgressSnapshot& in, double elapsedSeconds)
{
    SrcProgressFigures f;
    if (in.blocksTotal > 0)
        f.fraction = static_cast<double>(in.blocksDone) / static_cast<double>(in.blocksTotal);
    if (f.fraction > 1.0)
        f.fraction = 1.0;
    if (in.sampleRate > 0)
        f.audioSeconds = static_cast<double>(static_cast<uint64_t>(in.blocksTotal) * in.framesPerBlock) /
                         static_cast<double>(in.sampleRate);
    f.doneSeconds = f.fraction * f.audioSeconds;
    f.leftSeconds = f.audioSeconds - f.doneSeconds;
    f.speed = elapsedSeconds > 0.0 ? f.doneSeconds / elapsedSeconds : 0.0;
    f.remainingSeconds = f.speed > 0.0 ? f.leftSeconds / f.speed : 0.0;
    f.gauge = static_cast<int>(f.fraction * GAUGE_RANGE);
    if (f.gauge < 0)
        f.gauge = 0;
    if (f.gauge > GAUGE_RANGE)
        f.gauge = GAUGE_RANGE;
    return f;
}
