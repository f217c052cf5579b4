#pragma once

// Which of the history window's file commands are free while PCM-to-DSD conversions use
// the window. A conversion marks them busy when it starts, begins a history at the start of
// each job, and frees them at the end of each job and once more when it ends; the two frees
// are the same call, so a free that follows the start of a job's history ends that job, and
// a free with no job open ends the conversion. Save is free from the end of the first job
// on (a finished job's history is whole); Load only once the conversion is over, since a
// history loaded while a later job appends would mix the two. GUI thread: the window feeds
// it the conversion thread's calls in the order they were made.
class SrcModHistoryFileCommands
{
public:
    SrcModHistoryFileCommands() : m_loadBusy(false), m_saveBusy(false), m_jobOpen(false) {}

    // A conversion starts.
    void Busy();
    // A job of it starts its history.
    void JobStarted();
    // The conversion frees the commands: the end of a job, or with no job open its end.
    void Free();
    // Everything free at once, whatever runs.
    void FreeAll();

    bool LoadEnabled() const { return !m_loadBusy; }
    bool SaveEnabled() const { return !m_saveBusy; }

private:
    bool m_loadBusy;
    bool m_saveBusy;
    bool m_jobOpen;
};
