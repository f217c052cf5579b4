#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "SrcConfigurationBase.h"
#include "SrcJobMode.h"
#include "SrcLogMessage.h"

// Appends nothing and returns false when the path cannot be converted for the library
// (SrcMultiBytePath has logged it); otherwise stores the converted path in out.
bool SrcPathToBytes(const wxString& path, std::string& out);

// What one job reads and writes, its paths converted for the library.
struct SrcJobFiles
{
    std::vector<std::string> inputs;
    std::vector<std::string> targets;
    std::vector<int> targetChannels; // per target: 1 in Split, else every channel of the job
    int inRate = 0;                  // of the first input
    int channels = 0;                // of all inputs together
};

// Fills files with the inputs and targets of job; false (logged) when the job has no input
// or no target, an input changed since it was probed, a path cannot be converted, or Split
// has not one target per channel. The error lines end as the mode's do; the mode also says
// whether groups are announced and a job without channels fails.
template <typename T>
bool SrcCollectJobFiles(const SrcConfigurationBase<T>& config, int job, const SrcJobMode& mode, SrcJobFiles& files)
{
    const wxString ending = mode.Ending();
    const SrcOutputPlan& plan = config.GetOutputPlan();
    const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
    if (!planned || planned->inputs.empty() || planned->outputs.empty())
    {
        SrcLogMessage(wxString::Format("Job %i has no input or no target", job + 1) + ending, SRC_LOG_ERROR);
        return false;
    }
    if (mode.announceGroups && planned->group == 0)
        SrcLogMessage(wxString::Format("Preparing \"group 0\" file #%i.", job), SRC_LOG_INFO);
    else if (mode.announceGroups && planned->group > 0)
        SrcLogMessage(wxString::Format("Preparing smart group #%i.", planned->group - 1), SRC_LOG_INFO);
    const std::vector<const T*> records = config.GetJobInputs(plan, static_cast<unsigned>(job));
    files.inRate = records[0]->GetSampleRate();
    files.channels = planned->channels;
    for (const T* record : records)
    {
        // The job would read other audio than the check saw, and the summary would not hold.
        if (!record->IsAsProbed())
        {
            SrcLogMessage("The input file \"" + record->GetFullPath() + "\" changed since it was checked" + ending,
                          SRC_LOG_ERROR);
            return false;
        }
        files.inputs.emplace_back();
        if (!SrcPathToBytes(record->GetFullPath(), files.inputs.back()))
            return false;
    }
    const int targets = static_cast<int>(planned->outputs.size());
    if ((mode.rejectNoChannels && files.channels <= 0) ||
        (config.GetBatchMode() == SRC_BATCH_SPLIT && targets != files.channels))
    {
        SrcLogMessage(wxString::Format("Job %i has %i channels but %i targets", job + 1, files.channels, targets) +
                          ending,
                      SRC_LOG_ERROR);
        return false;
    }
    for (int number : planned->outputs)
    {
        files.targets.emplace_back();
        if (!SrcPathToBytes(config.GetTargetPath(plan, number), files.targets.back()))
            return false;
        files.targetChannels.push_back(plan.GetOutputs()[static_cast<size_t>(number)].channels);
    }
    return true;
}
