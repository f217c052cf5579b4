// The main frame's run control: start, pause, abort, the progress display and the end of a run.
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "SrcConversionBase.h"
#include "SrcConversionLauncher.h"
#include "SrcLogMessage.h"
#include "SrcMainFrame.h"
#include "SrcProgressDisplay.h"
#include "SrcRunAnswering.h"

namespace
{
// Yes or No in a "Warning" box that lists the lines from the last to the first.
bool ConfirmList(wxWindow* parent, const wxString& head, const wxArrayString& lines)
{
    wxString text = head;
    for (size_t i = lines.size(); i > 0; --i)
        text += lines[i - 1] + "\n";
    text += "\nContinue?";
    return wxMessageBox(text, "Warning", wxYES_NO | wxICON_WARNING, parent) == wxYES;
}

wxLongLong NowMs()
{
    return wxDateTime::UNow().GetValue();
}

// Job numbers in rising order, runs of three or more as "first to last": "1, 3 to 5, 8".
wxString JobList(const wxArrayInt& jobs)
{
    wxString text;
    for (size_t i = 0; i < jobs.size();)
    {
        size_t last = i;
        while (last + 1 < jobs.size() && jobs[last + 1] == jobs[last] + 1)
            ++last;
        if (!text.empty())
            text += ", ";
        if (last >= i + 2)
            text += wxString::Format("%i to %i", jobs[i], jobs[last]);
        else
        {
            text += wxString::Format("%i", jobs[i]);
            if (last == i + 1)
                text += wxString::Format(", %i", jobs[last]);
        }
        i = last + 1;
    }
    return text;
}
} // namespace

bool SrcMainFrame::StartConversion()
{
    if (Conversion())
        return false;
    SrcConfiguration* configuration = nullptr;
    if (SuperBatchTicked())
    {
        configuration = m_workspace.GetSuperBatch().Current();
        if (!configuration)
        {
            SrcLogMessage("No conversions left in super batch. Done.", SRC_LOG_INFO);
            return false;
        }
        // What is left of the batch, all at once: a target of this entry may be a later one's input.
        int clash = 0;
        SrcRunAnswering([this, &clash] { clash = m_workspace.GetSuperBatch().CheckTargetsAreNoInputs(); });
        if (clash != 0)
            return false;
        SrcLogMessage("Starting next conversion from super batch...", SRC_LOG_INFO);
    }
    else
    {
        configuration = m_workspace.GetCurrent();
        if (!configuration)
            return false;
        SrcLogMessage("Starting conversion...", SRC_LOG_INFO);
    }

    // The figures of the run before must not stand for this one, not even beside its first question.
    SrcProgressInput cleared;
    cleared.jobCount = static_cast<uint32_t>(configuration->GetJobCount());
    AddRunFigures(cleared);
    cleared.elapsedMs = 0;
    ShowProgress(cleared);
    m_finalShownJob = -1;

    SrcLaunchQuestions questions;
    // The command line's rule for the block size: a value outside the range is replaced, with a
    // warning, rather than failing every job.
    questions.make = [this](const wxString& module, SrcConfiguration* c)
    { return SrcConversionLauncher::NewConversion(this, module, c); };
    questions.checking = [](const std::function<void()>& work) { SrcRunAnswering(work); };
    questions.acceptOverwrites = [this](const wxArrayString& overwrites)
    {
        wxArrayString targets;
        for (size_t i = 0; i + 1 < overwrites.size(); i += 2)
            targets.Add(overwrites[i + 1]);
        return ConfirmList(this, "The following files are going to be overwritten:\n\n", targets);
    };
    questions.acceptCollisions = [this](const wxArrayString& collisions)
    {
        wxArrayString pairs;
        for (size_t i = 0; i + 2 < collisions.size(); i += 3)
            pairs.Add("\"" + collisions[i] + "\" collides with \"" + collisions[i + 1] + "\"");
        return ConfirmList(this, "Source file collision:\n\n", pairs);
    };
    questions.starting = [this](SrcConversionBase& made)
    {
        // A fresh report each run: the one before may have taken a window that this run does not use.
        m_historyReport = SrcModHistoryRunReport(&m_historyWindow, this);
        made.SetHistoryReport(&m_historyReport);
        made.SetJobDoneSpeed(true);
        // The window times a job from the end of the one before, which jobs side by side do not keep.
        made.SetSideJobs(1);
        ++m_runSerial;
        m_abortRequested = false;
        m_abortJob = 0;
        m_jobsDone.assign(made.GetJobCount() > 0 ? static_cast<size_t>(made.GetJobCount()) : 0, false);
        m_closeRequested = false;
        m_progressTimer.Start(200, wxTIMER_CONTINUOUS);
        m_jobStartTime = wxDateTime::UNow();
        m_pausedTime = 0;
        if (m_progressGauge)
            m_progressGauge->SetValue(0);
    };
    const int result = m_launcher.Start(configuration, questions);
    if (result != SRC_SIMPLE_CONVERSION_OK)
    {
        const wxString why = result == SRC_SIMPLE_CONVERSION_INCONSISTENT
                                 ? configuration->GetErrorText(m_launcher.GetCheckResult())
                                 : SrcConversionLauncher::GetErrorText(result);
        SetStatusText("Not started: " + why, 0);
        if (result == SRC_SIMPLE_CONVERSION_INCONSISTENT)
            SrcLogMessage("Configuration is not valid (" + why + "). Can not launch conversion.", SRC_LOG_ERROR);
        else if (result == SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION)
            SrcLogMessage("Unknown configuration. Can not launch conversion.", SRC_LOG_ERROR);
        else if (result == SRC_SIMPLE_CONVERSION_THREAD_FAILED)
        {
            // No thread runs, so no end of the run will be reported: back to idle at once.
            m_progressTimer.Stop();
            UpdateWindowUI();
        }
        return false;
    }
    UpdateWindowUI();
    return true;
}

void SrcMainFrame::OnConvert(wxCommandEvent&)
{
    if (!Conversion())
    {
        StartConversion();
        return;
    }
    if (m_abortRequested)
        return;
    if (!Conversion()->IsPaused())
    {
        Conversion()->Pause();
        m_progressTimer.Stop();
        m_pauseStartTime = wxDateTime::UNow();
    }
    else
    {
        Conversion()->Resume();
        m_progressTimer.Start(200, wxTIMER_CONTINUOUS);
        m_pausedTime += NowMs() - m_pauseStartTime.GetValue();
    }
    UpdateWindowUI();
}

void SrcMainFrame::OnAbort(wxCommandEvent&)
{
    if (!Conversion())
        return;
    const unsigned long asked = m_runSerial;
    if (wxMessageBox("Would you like to abort the current conversion?", "Abort", wxYES_NO | wxICON_QUESTION, nullptr) !=
        wxYES)
        return;
    // The run asked about may have ended while the question was open, and the next entry of a
    // super batch begun: that one was not asked about.
    if (!Conversion() || m_runSerial != asked)
        return;
    AbortRun();
}

void SrcMainFrame::AbortRun()
{
    m_abortRequested = true;
    // The jobs from the one in progress on are the aborted ones; those before that did not end
    // well failed.
    m_abortJob = static_cast<int>(Conversion()->GetProgress().jobIndex);
    UpdateWindowUI();
    SrcLogMessage("Aborting conversion...", SRC_LOG_INFO);
    if (Conversion()->IsPaused())
        Conversion()->Resume();
    Conversion()->Stop();
    UpdateWindowUI();
}

void SrcMainFrame::OnJobDone(wxThreadEvent& event)
{
    if (!Conversion())
        return;
    const int job = event.GetInt();
    SrcProgressInput in;
    int64_t jobMs = 0;
    // The event names its job: the counters may already belong to the next one.
    if (job >= 0 && static_cast<size_t>(job) < m_jobsDone.size())
        m_jobsDone[static_cast<size_t>(job)] = true;
    if (Conversion()->GetFinishedJob(in, &jobMs) == job)
    {
        in.jobIndex = static_cast<uint32_t>(job);
        AddRunFigures(in);
        // The job's own time: this handler may run late, after the next job has ended too.
        in.elapsedMs = jobMs;
        ShowProgress(in);
        m_finalShownJob = job;
    }
    m_jobStartTime = wxDateTime::UNow();
    m_pausedTime = 0;
    m_progressTimer.Stop();
    // The engine may pause right after posting this: the next job's clock then starts paused.
    if (!m_abortRequested && Conversion()->IsPaused())
        m_pauseStartTime = m_jobStartTime;
    else
        m_progressTimer.Start(200, wxTIMER_CONTINUOUS);
}

void SrcMainFrame::OnAllJobsDone(wxThreadEvent&)
{
    m_progressTimer.Stop();
    if (Conversion())
    {
        // A job that ended without its job-done (failed, or nothing written) shows where it stood.
        const SrcProgressInput in = RunningProgress();
        if (in.blocksTotal > 0 && static_cast<int>(in.jobIndex) != m_finalShownJob)
            ShowProgress(in);
        // The points that came after the last tick: the history window shows the whole run.
        m_historyReport.Refresh();
    }
    m_launcher.Finish();
    // Jobs that did not report done: aborted from the one the abort met on, failed before it.
    wxArrayInt failed, aborted;
    for (size_t j = 0; j < m_jobsDone.size(); ++j)
        if (!m_jobsDone[j])
            (m_abortRequested && static_cast<int>(j) >= m_abortJob ? aborted : failed).Add(static_cast<int>(j) + 1);
    const size_t jobs = m_jobsDone.size();
    m_jobsDone.clear();
    if (!aborted.empty())
        SetStatusText("Aborted.", 0);
    else if (!failed.empty())
        SetStatusText(wxString::Format("Done, %u of %u jobs failed.", static_cast<unsigned>(failed.size()),
                                       static_cast<unsigned>(jobs)),
                      0);
    else
        SetStatusText("Done.", 0);
    SrcLogMessage("All jobs processed.", SRC_LOG_INFO);
    wxString outcome;
    if (!failed.empty())
        outcome = "Failed jobs: " + JobList(failed) + ".";
    if (!aborted.empty())
        outcome += (outcome.empty() ? "" : " ") + wxString("Aborted jobs: ") + JobList(aborted) + ".";
    if (!outcome.empty())
        SrcLogMessage(outcome, failed.empty() ? SRC_LOG_INFO : SRC_LOG_WARNING);
    UpdateWindowUI();
    if (m_closeRequested)
    {
        wxCommandEvent none;
        OnExit(none);
        return;
    }
    if (SuperBatchTicked())
    {
        m_workspace.GetSuperBatch().RemoveCurrent();
        StartConversion();
    }
}

wxLongLong SrcMainFrame::JobElapsedMs() const
{
    // Before the first run no job has started.
    if (!m_jobStartTime.IsValid())
        return 0;
    const wxLongLong now = NowMs();
    wxLongLong elapsed = now - m_jobStartTime.GetValue() - m_pausedTime;
    if (Conversion() && !m_abortRequested && Conversion()->IsPaused() && m_pauseStartTime.IsValid())
        elapsed -= now - m_pauseStartTime.GetValue();
    return elapsed;
}

void SrcMainFrame::OnTimer(wxTimerEvent&)
{
    if (!Conversion())
        return;
    m_historyReport.Refresh();
    const SrcProgressInput in = RunningProgress();
    // Until the next job writes its first block the counters are the finished job's, whose
    // final figures stay in view rather than a clock that has started again.
    if (static_cast<int>(in.jobIndex) == m_finalShownJob)
        return;
    ShowProgress(in);
}

SrcProgressInput SrcMainFrame::RunningProgress() const
{
    SrcProgressInput in;
    static_cast<SrcProgressSnapshot&>(in) = Conversion()->GetProgress();
    AddRunFigures(in);
    return in;
}

void SrcMainFrame::AddRunFigures(SrcProgressInput& in) const
{
    in.elapsedMs = JobElapsedMs().GetValue();
    in.superBatch = SuperBatchTicked();
    in.superBatchEntries = m_workspace.GetSuperBatch().GetCount();
}

void SrcMainFrame::ShowProgress(const SrcProgressInput& in)
{
    const SrcProgressDisplay d = SrcProgressDisplay::Of(in);
    SetStatusText(d.jobText, 0);
    SetStatusText(d.percentText, 1);
    if (m_progressGauge && m_progressGauge->GetValue() != d.gauge)
    {
        m_progressGauge->SetValue(d.gauge);
        // The toolkit paints a new value before it sizes the bar for it, and then not again: drawn
        // once more, it shows this value rather than the one before.
        CallAfter(
            [this]
            {
                if (m_progressGauge)
                    m_progressGauge->Refresh();
            });
    }
    const auto show = [](wxStaticText* label, const wxString& text)
    {
        if (label && label->GetLabel() != text)
            label->SetLabel(text);
    };
    show(m_elapsedTimeLabel, d.elapsed);
    show(m_remainingTimeLabel, d.remaining);
    show(m_speedLabel, d.speedText);
    show(m_dataProcessedLabel, d.processed);
    show(m_dataRemainingLabel, d.unprocessed);
}
