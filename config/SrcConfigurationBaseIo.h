#pragma once
// Keys (SrcInputKeys.h) and summary lines of the input list, shared by every mode. Included at
// the end of SrcConfigurationBaseImpl.h; not meant to be included on its own.
#include "SrcFormatText.h"
#include "SrcInputKeys.h"

template <typename T> int SrcConfigurationBase<T>::Save(wxConfigBase& config) const
{
    const int result = SrcConfiguration::Save(config);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    wxArrayString paths;
    ListInputFiles(paths);
    return SrcSaveInputKeys(config, paths) ? SRC_CONFIG_NO_ERROR : SRC_CONFIG_WRITE_PARAMETER;
}

template <typename T> int SrcConfigurationBase<T>::Load(wxConfigBase& config, wxString version)
{
    std::vector<wxFileName> paths;
    bool readFailed = false;
    int result = SrcLoadInputKeys(config, paths, readFailed);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    RemoveInputFile(-1);
    // Added with smart adding: partners of a multi-mono set that lie beside a listed file come
    // back too. A file that fails is reported before a key missing after it, as when each was
    // added on reading.
    result = AddInputFiles(paths, true, nullptr, true);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    if (readFailed)
        return SRC_CONFIG_READ_PARAMETER;
    return SrcConfiguration::Load(config, version);
}

template <typename T> wxString& SrcConfigurationBase<T>::Describe(wxString& out, int job) const
{
    SrcConfiguration::Describe(out, job);
    if (job < 0)
        return out;
    const SrcOutputPlan& plan = GetOutputPlan();
    wxArrayString targets;
    if (const SrcPlannedJob* planned = plan.GetJob((unsigned int)job))
        for (int number : planned->outputs)
            targets.Add(SrcShownPath(GetTargetPath(plan, number)));
    out += "  Target files:  " + SrcJoinStrings(targets, ", ", wxEmptyString) + "\n";
    unsigned int k = 1;
    for (const T* input : GetJobInputs(plan, (unsigned int)job))
    {
        out += SrcFormatC("  Input %u", k++);
        out += " :\n    Path:        " + SrcShownPath(input->GetFullPath());
        out += "\n    Sample rate: " + SrcFormatRate(input->GetSampleRate());
        out += SrcFormatC("\n    Channels:    %u", (unsigned int)input->GetChannels());
        out += "\n    Length:      " + SrcFormatDuration(input->GetLength(), input->GetSampleRate());
        out += SrcFormatC(" (%llu samples)\n", (unsigned long long)input->GetLength());
    }
    return out;
}
