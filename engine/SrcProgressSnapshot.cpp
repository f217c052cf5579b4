/*
 * Turns the raw block counters into times, speed and a gauge position, with zero totals, rates and
 * times kept out of the divisions.
 */
#include "SrcProgressSnapshot.h"

SrcProgressFigures SrcProgressFigures::Of(const SrcProgressSnapshot& progress, double elapsedSeconds)
{
    SrcProgressFigures f;
    if (progress.blocksTotal > 0)
        f.fraction = static_cast<double>(progress.blocksDone) / static_cast<double>(progress.blocksTotal);
    if (f.fraction > 1.0)
        f.fraction = 1.0;
    // For example, 1000 blocks of 4096 frames at 48000 Hz are 85.3 s. With 250 blocks done in 2 s,
    // 21.3 s are done, the speed is 10.7, 6 s remain and the gauge is 250.
    if (progress.sampleRate > 0)
        f.audioSeconds = static_cast<double>(static_cast<uint64_t>(progress.blocksTotal) * progress.framesPerBlock) /
                         static_cast<double>(progress.sampleRate);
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
