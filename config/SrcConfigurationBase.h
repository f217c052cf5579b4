#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "SrcConfiguration.h"
#include "SrcLogMessage.h"
#include "SrcOutputPlan.h"

// The channel part of a file name, which makes files partners of one multi-mono set.
enum class FileGroupKind
{
    Single = 0,                 // take.wav
    ChannelLetterInName = 1,    // take.L.wav, take.r.aif
    ChannelNumberInName = 2,    // take.3.wav ("1" to "8" only)
    ChannelLetterExtension = 3, // take.L
    ChannelNumberExtension = 4  // take.1 ... take.8
};

// Kind of the full path's channel part; letters in either case.
FileGroupKind ClassifyFileGroup(const wxFileName& file);
// Same kind (not Single) and the same full path once the channel part (and,
// for a channel in the name, the extension) is cut: the comparison is exact.
bool IsSameFileGroup(const wxFileName& a, const wxFileName& b);

// 1024-based with two decimals: "%.2f B", "kB", "MB", "GB"; a unit is used only above its size.
wxString FormatByteSize(uint64_t bytes);

// Appends (source, target) to overwrites when target exists and is not listed
// yet; then either records (source, target) in targets or, when target is
// already there, (its earlier source, source, target) in collisions. Exact
// comparison: paths that differ in case are different targets.
void CheckTargetCollision(wxArrayString& overwrites, wxArrayString& targets, wxArrayString& collisions,
                          const wxString& target, const wxString& source);

// Extension of a target of a format word's major format ("wav", "aiff", ...,
// "dff", "mp3"); "invalid" for a major format without one.
wxString TargetExtensionForFormat(int formatWord);
// Extension of a DSD target: 1 "dff", 2 "raw", anything else "invalid".
wxString TargetExtensionForDsdType(int dsdFileType);

// Size estimate of an output file, all saturating at UINT64_MAX so that no
// length, rate or format can wrap a figure below a limit.
// Bits per second of one target channel: rate x bits, multiplied as float, truncated.
uint64_t TargetBitsPerSecond(int rate, float bitsPerSample);
// floor(frames x bitsPerSecond x channels / (8 x rate)); UINT64_MAX for a rate <= 0.
uint64_t EstimateTargetFileSize(uint64_t frames, uint64_t bitsPerSecond, uint64_t channels, int rate);
uint64_t SaturatingAdd(uint64_t a, uint64_t b);
uint64_t SaturatingMul(uint64_t a, uint64_t b);
// Room for headers and metadata per output file: added to the data size when it
// is compared with the container's limit and when the disk space is counted.
const uint64_t kTargetFileMargin = 524288;

// True when both paths exist and name the same file (device and inode), links included.
bool IsSameExistingFile(const wxString& a, const wxString& b);

// The part of a configuration that holds its input records (PCM or DSD) and
// derives from them the multi-mono groups and, through its output plan
// (SrcOutputPlan.h), the jobs and the target paths.
template <typename T> class SrcConfigurationBase : public SrcConfiguration
{
public:
    SrcConfigurationBase() {}
    SrcConfigurationBase(const SrcConfigurationBase&) = default;
    SrcConfigurationBase& operator=(const SrcConfigurationBase&) = default;
    ~SrcConfigurationBase() override {}

    using SrcConfiguration::operator==;
    using SrcConfiguration::operator!=;

    // Probes file and adds it; with smart, a file with a channel part also
    // brings the partners of its set that lie beside it (not hidden ones). The
    // file itself is always probed: 24 when it fails, and nothing is added then.
    // Partners that fail make the result 24 too, the readable ones stay.
    virtual int AddInputFile(const wxFileName& file, bool smart);
    // -1 removes every input; false for an index that names no input.
    virtual bool RemoveInputFile(int index);
    // Shared fields equal and the inputs pairwise identical (T::IsIdentical).
    virtual bool operator==(const SrcConfigurationBase<T>& other) const;
    virtual bool operator!=(const SrcConfigurationBase<T>& other) const;
    // folder + separator + input name (without extension; with stripChannel a
    // channel in the name is cut) + postfix + "." + the mode's extension.
    // ComposeTargetPath does the joining.
    virtual wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                     bool stripChannel) const = 0;
    // Refills groups from the input list: group 0 the inputs without partner,
    // then one sorted group per set, in the order of their first members.
    virtual void BuildFileGroups(std::vector<std::vector<T>>& groups) const;

    // Re-probes the inputs, then: 17 no inputs, 26 an input no longer
    // readable, 18 rates differing inside one output, 34 a target that is one
    // of its job's inputs, 19 an output too large for the container, 20 and 21
    // disk space.
    int Check(bool verbose) override;
    int ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const override;
    unsigned int GetJobCount() const override;
    // Input keys and job lines (SrcConfigurationBaseIo.h).
    wxString& Describe(wxString& out, int job) const override;
    int Load(wxConfigBase& config, wxString version) override;
    int Save(wxConfigBase& config) const override;

    // The jobs and output files of the inputs, groups and batch mode as they
    // are now; its input indices count in m_inputFiles. Built on every call,
    // since the fields are written directly: a caller that asks more than one
    // question builds it once and passes it on.
    SrcOutputPlan GetOutputPlan() const;
    // Path of output file `file`; empty for a number that names none.
    wxString GetTargetPath(int file) const;
    wxString GetTargetPath(const SrcOutputPlan& plan, int file) const;
    // Output file numbers of a job and the inputs it reads, in order; empty
    // for a job number that is not below GetJobCount.
    std::vector<int> GetJobTargets(unsigned int job) const;
    std::vector<const T*> GetJobInputs(unsigned int job) const;
    std::vector<const T*> GetJobInputs(const SrcOutputPlan& plan, unsigned int job) const;

    std::vector<T> m_inputFiles;              // sorted, no file twice
    std::vector<std::vector<T>> m_fileGroups; // rebuilt after every change of the inputs

protected:
    static wxString ComposeTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                      bool stripChannel, const wxString& extension);

private:
    bool HasInput(const wxFileName& file) const;
};

template <typename T> bool SrcConfigurationBase<T>::HasInput(const wxFileName& file) const
{
    for (const T& input : m_inputFiles)
        if (input.GetFile().SameAs(file, wxPATH_NATIVE))
            return true;
    return false;
}

template <typename T> int SrcConfigurationBase<T>::AddInputFile(const wxFileName& file, bool smart)
{
    if (HasInput(file))
        return ConfigNoError;
    const size_t before = m_inputFiles.size();
    const FileGroupKind kind = ClassifyFileGroup(file);

    T record;
    if (!record.Analyse(file, true))
        return ConfigInputOpenFailed;
    m_inputFiles.push_back(record);

    int failures = 0;
    if (smart && kind != FileGroupKind::Single)
    {
        // Partners are taken from a plain listing, not a wildcard pattern, so
        // "*" or "?" in a name match only themselves.
        const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
        const wxString listed = folder.empty() ? wxString(".") : folder;
        wxLogNull quiet;
        wxDir dir;
        if (wxDir::Exists(listed) && dir.Open(listed))
        {
            std::vector<wxFileName> partners;
            wxString name;
            for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
            {
                wxFileName partner(folder, name);
                if (IsSameFileGroup(file, partner) && !HasInput(partner))
                    partners.push_back(partner);
            }
            for (const wxFileName& partner : partners)
            {
                T r;
                if (r.Analyse(partner, true))
                    m_inputFiles.push_back(r);
                else
                    ++failures;
            }
        }
    }

    std::sort(m_inputFiles.begin(), m_inputFiles.end());
    if (before == 0)
    {
        wxString folder = m_inputFiles[0].GetFile().GetPath(wxPATH_GET_VOLUME);
        if (folder.empty())
            folder = ".";
        m_destination = folder + wxFileName::GetPathSeparator() + "src";
    }
    BuildFileGroups(m_fileGroups);
    return failures ? ConfigInputOpenFailed : ConfigNoError;
}

template <typename T> bool SrcConfigurationBase<T>::RemoveInputFile(int index)
{
    if (index < -1 || (index >= 0 && (size_t)index >= m_inputFiles.size()))
        return false;
    if (index == -1)
        m_inputFiles.clear();
    else
        m_inputFiles.erase(m_inputFiles.begin() + index);
    BuildFileGroups(m_fileGroups);
    return true;
}

template <typename T> bool SrcConfigurationBase<T>::operator==(const SrcConfigurationBase<T>& other) const
{
    if (!SrcConfiguration::operator==(other) || m_inputFiles.size() != other.m_inputFiles.size())
        return false;
    for (size_t i = 0; i < m_inputFiles.size(); ++i)
        if (!m_inputFiles[i].IsIdentical(other.m_inputFiles[i]))
            return false;
    return true;
}

template <typename T> bool SrcConfigurationBase<T>::operator!=(const SrcConfigurationBase<T>& other) const
{
    return !operator==(other);
}

template <typename T> void SrcConfigurationBase<T>::BuildFileGroups(std::vector<std::vector<T>>& groups) const
{
    const std::vector<T> inputs = m_inputFiles;
    std::vector<bool> taken(inputs.size(), false);
    groups.clear();
    groups.emplace_back();
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        if (taken[i])
            continue;
        if (ClassifyFileGroup(inputs[i].GetFile()) == FileGroupKind::Single)
        {
            groups[0].push_back(inputs[i]);
            continue;
        }
        std::vector<T> set(1, inputs[i]);
        for (size_t j = i + 1; j < inputs.size(); ++j)
        {
            if (IsSameFileGroup(inputs[i].GetFile(), inputs[j].GetFile()))
            {
                set.push_back(inputs[j]);
                taken[i] = taken[j] = true;
            }
        }
        if (set.size() < 2)
        {
            groups[0].push_back(inputs[i]);
        }
        else
        {
            std::sort(set.begin(), set.end());
            groups.push_back(set);
        }
    }
}

template <typename T> SrcOutputPlan SrcConfigurationBase<T>::GetOutputPlan() const
{
    std::vector<int> channels;
    // The groups hold copies of the records: each member is found again by its path.
    std::map<wxString, size_t> index;
    for (size_t i = 0; i < m_inputFiles.size(); ++i)
    {
        channels.push_back(m_inputFiles[i].GetChannels());
        index.emplace(m_inputFiles[i].GetFullPath(), i);
    }
    std::vector<std::vector<size_t>> groups;
    for (const std::vector<T>& group : m_fileGroups)
    {
        groups.emplace_back();
        for (const T& member : group)
        {
            const auto found = index.find(member.GetFullPath());
            if (found != index.end())
                groups.back().push_back(found->second);
        }
    }
    return SrcOutputPlan(m_batchMode, channels, groups);
}

template <typename T> unsigned int SrcConfigurationBase<T>::GetJobCount() const
{
    return GetOutputPlan().GetJobCount();
}

template <typename T> std::vector<int> SrcConfigurationBase<T>::GetJobTargets(unsigned int job) const
{
    const SrcOutputPlan plan = GetOutputPlan();
    const SrcPlannedJob* planned = plan.GetJob(job);
    return planned ? planned->outputs : std::vector<int>();
}

template <typename T> std::vector<const T*> SrcConfigurationBase<T>::GetJobInputs(unsigned int job) const
{
    return GetJobInputs(GetOutputPlan(), job);
}

template <typename T>
std::vector<const T*> SrcConfigurationBase<T>::GetJobInputs(const SrcOutputPlan& plan, unsigned int job) const
{
    std::vector<const T*> inputs;
    if (const SrcPlannedJob* planned = plan.GetJob(job))
        for (size_t input : planned->inputs)
            inputs.push_back(&m_inputFiles[input]);
    return inputs;
}

template <typename T>
wxString SrcConfigurationBase<T>::ComposeTargetPath(const wxString& folder, const wxFileName& input,
                                                    const wxString& postfix, bool stripChannel,
                                                    const wxString& extension)
{
    wxString name = input.GetName();
    const FileGroupKind kind = ClassifyFileGroup(input);
    if (stripChannel && (kind == FileGroupKind::ChannelLetterInName || kind == FileGroupKind::ChannelNumberInName))
        name = name.BeforeLast('.');
    wxString path = folder;
    if (!path.EndsWith(wxFileName::GetPathSeparator()))
        path += wxFileName::GetPathSeparator();
    return path + name + postfix + "." + extension;
}

template <typename T> wxString SrcConfigurationBase<T>::GetTargetPath(int file) const
{
    return GetTargetPath(GetOutputPlan(), file);
}

template <typename T> wxString SrcConfigurationBase<T>::GetTargetPath(const SrcOutputPlan& plan, int file) const
{
    const SrcPlannedOutput* output = plan.GetOutput(file);
    if (!output)
        return wxString();
    wxString postfix = m_postfixEnabled ? m_postfix : wxString();
    if (output->splitChannel > 0)
        postfix += wxString::Format(".%i", output->splitChannel);
    return BuildTargetPath(GetResolvedDestination(), m_inputFiles[output->stem].GetFile(), postfix,
                           output->stripChannel);
}

template <typename T> int SrcConfigurationBase<T>::Check(bool verbose)
{
    int result = SrcConfiguration::Check(verbose);
    if (result != ConfigNoError)
        return result;
    if (m_inputFiles.empty())
        return ConfigNoInputFiles;

    bool failed = false;
    for (size_t i = m_inputFiles.size(); i-- > 0;)
    {
        m_inputFiles[i].Reanalyse(false);
        if (!m_inputFiles[i].IsValid())
        {
            SrcLogMessage(wxString::Format("Erroneous input file \"%s\". Please check.", m_inputFiles[i].GetFullPath()),
                          2);
            failed = true;
        }
    }
    BuildFileGroups(m_fileGroups);
    if (failed)
        return ConfigInputNotLoadable;

    const SrcOutputPlan plan = GetOutputPlan();
    // Inputs that go into one output file must share their rate.
    for (const SrcPlannedJob& job : plan.GetJobs())
        for (size_t input : job.inputs)
            if (m_inputFiles[input].GetSampleRate() != m_inputFiles[job.inputs[0]].GetSampleRate())
                return ConfigRateMismatch;

    // A job must never truncate its own source, whatever the caller allows to be overwritten.
    for (unsigned int job = 0; job < plan.GetJobCount(); ++job)
    {
        const std::vector<const T*> inputs = GetJobInputs(plan, job);
        for (int number : plan.GetJobs()[job].outputs)
        {
            const wxString target = GetTargetPath(plan, number);
            for (const T* input : inputs)
            {
                if (IsSameExistingFile(target, input->GetFullPath()))
                {
                    SrcLogMessage("Target \"" + target + "\" is the input file \"" + input->GetFullPath() +
                                      "\" of its own job.",
                                  2);
                    return ConfigTargetIsInput;
                }
            }
        }
    }

    // Every output file as long as the longest input of its job, at the rate of the first.
    const uint64_t maxSize = GetMaxTargetFileSize();
    const uint64_t bitsPerSecond = TargetBitsPerSecond(GetTargetRate(), GetTargetBitsPerSample());
    uint64_t need = 0;
    for (const SrcPlannedJob& job : plan.GetJobs())
    {
        uint64_t frames = 0;
        for (size_t input : job.inputs)
            frames = std::max(frames, m_inputFiles[input].GetLength());
        for (int number : job.outputs)
        {
            const uint64_t size = SaturatingAdd(EstimateTargetFileSize(frames, bitsPerSecond,
                                                                       (uint64_t)plan.GetOutputs()[number].channels,
                                                                       m_inputFiles[job.inputs[0]].GetSampleRate()),
                                                kTargetFileMargin);
            if (size > maxSize)
                return ConfigTargetTooLarge;
            need = SaturatingAdd(need, size);
        }
    }

    // A destination that does not exist yet is measured on its parent.
    wxString folder = GetResolvedDestination();
    if (!wxDir::Exists(folder))
    {
        wxFileName parent;
        parent.AssignDir(folder);
        parent.RemoveLastDir();
        folder = parent.GetPath(wxPATH_GET_VOLUME);
        if (folder.empty())
            folder = wxFileName::GetPathSeparator();
    }
    wxDiskspaceSize_t total = 0, free = 0;
    {
        wxLogNull quiet;
        if (!wxGetDiskSpace(folder, &total, &free))
            return ConfigDiskSpaceUnknown;
    }
    const uint64_t totalBytes = (uint64_t)total.GetValue();
    const uint64_t freeBytes = (uint64_t)free.GetValue();
    const wxString figures = FormatByteSize(totalBytes) + "\n\tbytes available on disk: " + FormatByteSize(freeBytes) +
                             "\n\tbytes required:          " + FormatByteSize(need);
    if (need > freeBytes)
    {
        SrcLogMessage("Insufficient disk space:\n\ttotal disk capacity:     " + figures, 2);
        return ConfigDiskSpaceInsufficient;
    }
    if (verbose)
        SrcLogMessage("Disk space:\n\ttotal disk capacity:     " + figures, 0);
    return ConfigNoError;
}

template <typename T>
int SrcConfigurationBase<T>::ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const
{
    overwrites.Clear();
    collisions.Clear();
    if (m_inputFiles.empty())
        return ConfigNoInputFiles;
    wxArrayString targets;
    bool targetIsInput = false;
    const SrcOutputPlan plan = GetOutputPlan();
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = GetTargetPath(plan, output.number);
        CheckTargetCollision(overwrites, targets, collisions, target, m_inputFiles[output.stem].GetFullPath());
        for (const T* input : GetJobInputs(plan, output.job))
            if (IsSameExistingFile(target, input->GetFullPath()))
                targetIsInput = true;
    }
    if (targetIsInput)
        return ConfigTargetIsInput;
    return collisions.empty() ? ConfigNoError : ConfigTargetCollision;
}

#include "SrcConfigurationBaseIo.h"
