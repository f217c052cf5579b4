#include "SrcModHistoryRunReport.h"

#include <wx/filename.h>

#include "QDspTempTarget.h"
#include "SrcJobFiles.h"
#include "SrcModHistoryLink.h"
#include "SrcMultiBytePath.h"

namespace
{
// Written like the target, so that an earlier history file is replaced whole or not at all.
// The window reports a failed write itself.
void SaveBeside(SrcModHistoryLink& window, unsigned long history, const std::string& target)
{
    wxFileName path(SrcMultiBytePath::ToText(target.c_str()));
    path.SetExt("mlh");
    std::string bytes;
    QDspTempTarget temp;
    if (SrcPathToBytes(path.GetFullPath(), bytes) && temp.Create(bytes) == 0 &&
        window.SaveHistory(SrcMultiBytePath::ToText(temp.GetPath().c_str()), history))
        temp.Commit();
}
} // namespace

SrcModHistoryRunReport::SrcModHistoryRunReport(SrcModHistoryLink** slot, wxEvtHandler* parent)
    : m_slot(slot), m_parent(parent), m_window(nullptr), m_autoSave(false), m_jobRecords(false), m_history(0)
{
}

bool SrcModHistoryRunReport::RunStarted(bool autoSave)
{
    if (m_slot && !*m_slot)
        if (SrcModHistoryLink::Factory make = SrcModHistoryLink::WindowFactory())
            *m_slot = make(m_parent, "Korvane MLW", -1, -1, -1, -1);
    m_window = m_slot ? *m_slot : nullptr;
    m_autoSave = autoSave;
    if (!m_window)
        return false;
    m_window->Show(true);
    m_window->SetFileMenuBusy(true);
    return true;
}

void SrcModHistoryRunReport::RunEnded()
{
    if (m_window)
        m_window->SetFileMenuBusy(false);
}

void SrcModHistoryRunReport::JobStarted(int channels, int samplesPerPoint, int sampleRate)
{
    if (!m_window)
        return;
    m_history = m_window->Init(channels, samplesPerPoint, sampleRate);
    m_jobRecords = true;
}

void SrcModHistoryRunReport::JobPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses)
{
    if (m_window)
        m_window->AppendPoints(statuses);
}

void SrcModHistoryRunReport::JobEnded(const std::string& keptTarget)
{
    if (!m_window)
        return;
    m_window->SetFileMenuBusy(false);
    // Only the history this job recorded, only when it recorded one, and only beside a target that was kept.
    if (m_autoSave && m_jobRecords && !keptTarget.empty())
        SaveBeside(*m_window, m_history, keptTarget);
    m_jobRecords = false;
}

void SrcModHistoryRunReport::Refresh()
{
    if (m_window)
        m_window->UpdateLive();
}
