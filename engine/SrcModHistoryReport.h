#pragma once
#include <string>

#include "QDspDsStatus.h"
#include "QDspScalarAudioBuffer.h"

// Where a PCM-to-DSD run with history on reports the modulation level history of its jobs.
// The engine only reports: what is shown, kept or saved is the receiver's. A run without a
// receiver (null), or whose receiver declines the run, records no history and logs the
// modulator resets instead.
//
// Threads: RunStarted on the thread that starts the run, before the run's thread; RunEnded
// there when the thread could not start, otherwise on the conversion thread. The job calls
// come from the conversion thread, one job at a time, each JobStarted followed by its points
// and at most one JobEnded.
class SrcModHistoryReport
{
public:
    virtual ~SrcModHistoryReport() {}

    // A run begins; autoSave asks for the history of each job beside its kept target. False
    // when the history has nowhere to go: the run then calls nothing more.
    virtual bool RunStarted(bool autoSave) = 0;
    // After the last job, or instead of any when the run's thread could not start.
    virtual void RunEnded() = 0;
    // A job begins a history of channels channels, one point per samplesPerPoint samples at
    // sampleRate.
    virtual void JobStarted(int channels, int samplesPerPoint, int sampleRate) = 0;
    // The job's new points: for every point of the first status one record per channel, the
    // statuses in channel order. Only points of samples that reached the targets.
    virtual void JobPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) = 0;
    // The job is over: keptTarget is the path of its first target (the file system's bytes)
    // when the targets were kept, empty when they were removed. Also for a job that failed
    // before JobStarted.
    virtual void JobEnded(const std::string& keptTarget) = 0;
};
