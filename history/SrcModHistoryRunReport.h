#pragma once
#include <string>

#include "SrcModHistoryReport.h"

class SrcModHistoryLink;
class wxEvtHandler;

// A run's history report onto the history window. The run's start makes the window into the
// creator's slot when the slot is empty ("Korvane MLW", child of parent, through the window
// factory), shows it and marks its file commands busy; each job starts a history in it,
// appends its points and frees the commands at its end, saving the job's history as a .mlh
// file beside its kept target when the run asks for that; the run's end frees them once more.
// The report keeps the window the run started with, whatever the creator puts into the slot
// later. One report per run; it must outlive the run and never deletes the window.
//
// Threads: as SrcModHistoryReport, with RunStarted on the GUI thread (it may make the window);
// Refresh on the GUI thread too.
class SrcModHistoryRunReport : public SrcModHistoryReport
{
public:
    SrcModHistoryRunReport(SrcModHistoryLink** slot, wxEvtHandler* parent);

    // False when there is no window and none can be made.
    bool RunStarted(bool autoSave) override;
    void RunEnded() override;
    void JobStarted(int channels, int samplesPerPoint, int sampleRate) override;
    void JobPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override;
    void JobEnded(const std::string& keptTarget) override;

    // GUI thread, from the owner's timer and at the run's end: draws the points added since the
    // last call; nothing when the run took no window.
    void Refresh();

private:
    SrcModHistoryLink** m_slot;
    wxEvtHandler* m_parent;
    SrcModHistoryLink* m_window; // taken by RunStarted
    bool m_autoSave;
    bool m_jobRecords;       // the current job started a history
    unsigned long m_history; // its id in the window
};
