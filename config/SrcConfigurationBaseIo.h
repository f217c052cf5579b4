#pragma once
// Keys and summary lines of the input list, shared by every mode. Included at
// the end of SrcConfigurationBaseImpl.h; not meant to be included on its own.
#include "SrcConfigurationFile.h"
#include "SrcFormatText.h"

template <typename T> int SrcConfigurationBase<T>::Save(wxConfigBase& config) const
{
    const int result = SrcConfiguration::Save(config);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    const size_t n = m_inputFiles.size();
    if (!SrcConfigurationFile::WriteLong(config, "INPUT_COUNT", (long)n))
        return SRC_CONFIG_WRITE_PARAMETER;
    for (size_t i = n; i-- > 0;)
        if (!SrcConfigurationFile::WriteText(config, wxString::Format("INPUT_%i", (int)i),
                                             m_inputFiles[i].GetFullPath()))
            return SRC_CONFIG_WRITE_PARAMETER;
    return SRC_CONFIG_NO_ERROR;
}

template <typename T> int SrcConfigurationBase<T>::Load(wxConfigBase& config, wxString version)
{
    long count = 0;
    if (!SrcConfigurationFile::ReadLong(config, "INPUT_COUNT", count))
        return SRC_CONFIG_READ_PARAMETER;
    // An input listed beyond the count would be dropped without a word.
    wxString key;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie))
    {
        wxString digits;
        unsigned long index = 0;
        const bool numbered = key.StartsWith("INPUT_", &digits) && !digits.empty() &&
                              digits.find_first_not_of("0123456789") == wxString::npos &&
                              (digits == "0" || digits[0] != '0');
        if (numbered && (!digits.ToULong(&index) || count <= 0 || index >= (unsigned long)count))
        {
            SrcConfigurationFile::Refuse(config, key, "lies beyond INPUT_COUNT");
            return SRC_CONFIG_READ_PARAMETER;
        }
    }
    RemoveInputFile(-1);
    // Added from the highest index down, with smart adding: partners of a
    // multi-mono set that lie beside a listed file come back too.
    std::vector<wxFileName> paths;
    paths.reserve((size_t)std::max(0L, std::min(count, 65536L)));
    bool readFailed = false;
    for (long i = count - 1; i >= 0 && !readFailed; --i)
    {
        wxString path;
        if (SrcConfigurationFile::ReadText(config, wxString::Format("INPUT_%ld", i), path))
            paths.push_back(wxFileName(path));
        else
            readFailed = true;
    }
    // A file that fails is reported before a key missing after it, as when each was added on reading.
    const int result = AddInputFiles(paths, true, nullptr, true);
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
