/*
 * Decides whether the listed inputs can be turned into the planned targets, and stops at the first
 * step that fails. Check first brings the input records up to date, then takes one output plan and
 * one resolved destination and works with these to the end, so the later steps judge the same set
 * of files. CheckTargetSizes adds up the space needed on the way, and that sum feeds the disk
 * space check. The order matters: sizes assume equal rates within a job, and the search for inputs
 * among the targets assumes fresh records.
 */
#pragma once
// The checks of the input list and its targets, each named, in the order Check runs them.
// Included at the end of SrcConfigurationBaseImpl.h; not meant to be included on its own.
#include "SrcDiskSpaceCheck.h"

template <typename T> int SrcConfigurationBase<T>::Check(bool verbose)
{
    int result = SrcConfiguration::Check(verbose);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    if (m_inputFiles.empty())
        return SRC_CONFIG_NO_INPUT_FILES;
    if ((result = CheckInputsReadable()) != SRC_CONFIG_NO_ERROR)
        return result;
    // Taken only now, since CheckInputsReadable may have rebuilt the groups the plan is made from.
    // The reference is used to the end, so nothing below may change the input list.
    const SrcOutputPlan& plan = GetOutputPlan();
    const wxString destination = GetResolvedDestination();
    uint64_t need = 0;
    if ((result = CheckRatesPerOutput(plan)) != SRC_CONFIG_NO_ERROR ||
        (result = CheckTargetNames(plan, destination)) != SRC_CONFIG_NO_ERROR ||
        (result = CheckTargetsAreNotInputs(plan, destination)) != SRC_CONFIG_NO_ERROR ||
        (result = CheckTargetSizes(plan, need)) != SRC_CONFIG_NO_ERROR)
        return result;
    // Comes last because need is complete only when CheckTargetSizes found no error; after an
    // early return there it is a partial sum.
    return SrcCheckDiskSpace(destination, need, verbose);
}

template <typename T> int SrcConfigurationBase<T>::CheckInputsReadable()
{
    bool failed = false;
    bool reread = false;
    // Counts down from the last file: with three files i takes 2, 1 and 0, and with none the body
    // is not entered.
    for (size_t i = m_inputFiles.size(); i-- > 0;)
    {
        // Unchanged files keep their records, and then the groups made of them stand.
        if (m_inputFiles[i].IsCurrent())
            continue;
        reread = true;
        m_inputFiles[i].Reanalyse(false);
        if (!m_inputFiles[i].IsValid())
        {
            SrcLogMessage(wxString::Format("Erroneous input file \"%s\". Please check.",
                                           SrcShownPath(m_inputFiles[i].GetFullPath())),
                          SRC_LOG_ERROR);
            // No return here: the remaining files are still read, so one run can log several bad
            // ones.
            failed = true;
        }
    }
    // Done after a failure too, because the groups must match the records as they now are, and
    // once for the whole loop instead of once per file.
    if (reread)
        RegroupInputs();
    return failed ? SRC_CONFIG_INPUT_NOT_LOADABLE : SRC_CONFIG_NO_ERROR;
}

template <typename T> int SrcConfigurationBase<T>::CheckRatesPerOutput(const SrcOutputPlan& plan) const
{
    // Each input is compared with the first of its own job, so rates may differ between jobs but
    // not within one.
    for (const SrcPlannedJob& job : plan.GetJobs())
        for (size_t input : job.inputs)
            if (m_inputFiles[input].GetSampleRate() != m_inputFiles[job.inputs[0]].GetSampleRate())
                return SRC_CONFIG_RATE_MISMATCH;
    return SRC_CONFIG_NO_ERROR;
}

template <typename T>
int SrcConfigurationBase<T>::CheckTargetNames(const SrcOutputPlan& plan, const wxString& destination) const
{
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        const int path = SrcCheckTargetPath(target);
        if (path == SRC_TARGET_PATH_OK)
            continue;
        // Any result other than these two is reported as a name that is too long, so a further
        // result code would need its own branch here.
        const bool special = path == SRC_TARGET_PATH_NOT_REGULAR;
        SrcLogMessage("Target \"" + SrcShownPath(target) +
                          (special ? "\" is not a regular file." : "\" has a name too long for the file system."),
                      SRC_LOG_ERROR);
        return special ? SRC_CONFIG_TARGET_NOT_REGULAR : SRC_CONFIG_TARGET_NAME_TOO_LONG;
    }
    return SRC_CONFIG_NO_ERROR;
}

template <typename T>
int SrcConfigurationBase<T>::CheckTargetsAreNotInputs(const SrcOutputPlan& plan, const wxString& destination) const
{
    // Files are matched by identity, not by the text of their paths. emplace keeps an entry that
    // is already there, so a file listed twice is found under its first index.
    std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, SrcFileIdentityHash> inputFiles;
    inputFiles.reserve(m_inputFiles.size());
    std::pair<uint64_t, uint64_t> identity;
    // Each record was probed or found unchanged just now: its identity is the file's.
    for (size_t i = 0; i < m_inputFiles.size(); ++i)
        if (m_inputFiles[i].GetIdentity(identity))
            inputFiles.emplace(identity, i);
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        if (!SrcGetFileIdentity(target, identity))
            continue;
        const auto found = inputFiles.find(identity);
        if (found == inputFiles.end())
            continue;
        const std::vector<size_t>& own = plan.GetJobs()[output.job].inputs;
        // Decides only the wording of the message; the target is refused either way.
        const bool ownJob = std::find(own.begin(), own.end(), found->second) != own.end();
        SrcLogMessage("Target \"" + SrcShownPath(target) + "\" is the input file \"" +
                          SrcShownPath(m_inputFiles[found->second].GetFullPath()) +
                          (ownJob ? "\" of its own job." : "\" of another job."),
                      SRC_LOG_ERROR);
        return SRC_CONFIG_TARGET_IS_INPUT;
    }
    return SRC_CONFIG_NO_ERROR;
}

template <typename T> int SrcConfigurationBase<T>::CheckTargetSizes(const SrcOutputPlan& plan, uint64_t& need) const
{
    // Every output file as long as the longest input of its job, at the rate of the first.
    const uint64_t maxSize = GetMaxTargetFileSize();
    const uint64_t bitsPerSecond = SrcTargetBitsPerSecond(GetTargetRate(), GetTargetBitsPerSample());
    need = 0;
    for (const SrcPlannedJob& job : plan.GetJobs())
    {
        // Inputs of 1000 and 1500 frames give 1500: the longest one sets the length of each target
        // of the job.
        uint64_t frames = 0;
        for (size_t input : job.inputs)
            frames = std::max(frames, m_inputFiles[input].GetLength());
        for (int number : job.outputs)
        {
            // The rate of input 0 stands for the whole job, which holds because
            // CheckRatesPerOutput ran before. A job with outputs must have at least one input.
            const uint64_t size = QDspSaturatingAdd(
                SrcEstimateTargetFileSize(frames, bitsPerSecond, (uint64_t)plan.GetOutputs()[number].channels,
                                          m_inputFiles[job.inputs[0]].GetSampleRate()),
                kTargetFileMargin);
            // A size equal to the limit still passes. The limit applies to each file alone, while
            // need runs over the outputs of all jobs.
            if (size > maxSize)
                return SRC_CONFIG_TARGET_TOO_LARGE;
            need = QDspSaturatingAdd(need, size);
        }
    }
    return SRC_CONFIG_NO_ERROR;
}
