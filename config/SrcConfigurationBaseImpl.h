#pragma once
// The member bodies of SrcConfigurationBase. SrcConfigurationBase.cpp instantiates them for the
// PCM and DSD input records; only code that brings a record of its own includes this file.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "QDspMulDiv.h"
#include "SrcConfigurationBase.h"
#include "SrcFileGroups.h"
#include "SrcFileIdentity.h"
#include "SrcLogMessage.h"
#include "SrcPathNames.h"
#include "SrcTargetFiles.h"
#include "SrcTargetPathCheck.h"
#include "SrcTargetSize.h"

// The files of the input list as AddInputFile compares them (wxFileName::SameAs: the
// normalised path, or the same device and inode), hashed.
template <typename T> class SrcConfigurationBase<T>::InputIndex
{
public:
    explicit InputIndex(const std::vector<T>& inputs);
    // The normalised path that Has and Add compare.
    wxString Key(const wxFileName& file) const { return Key(file, m_cwd); }
    bool Has(const wxString& key) const;
    // Adds a record just probed under key: its identity is the one the probe saw.
    void Add(const wxString& key, const T& record);

private:
    static wxString Key(const wxFileName& file, const wxString& cwd);
    wxString m_cwd;
    std::unordered_set<wxString, SrcPathHash> m_paths;
    std::unordered_set<std::pair<uint64_t, uint64_t>, SrcFileIdentityHash> m_files;
};

template <typename T> SrcConfigurationBase<T>::InputIndex::InputIndex(const std::vector<T>& inputs) : m_cwd(wxGetCwd())
{
    m_paths.reserve(inputs.size());
    m_files.reserve(inputs.size());
    // Listed files are found as they are now, not as their probe saw them.
    std::pair<uint64_t, uint64_t> identity;
    for (const T& input : inputs)
    {
        const wxString key = Key(input.GetFile());
        if (SrcGetFileIdentity(key, identity))
            m_files.insert(identity);
        m_paths.insert(key);
    }
}

template <typename T> wxString SrcConfigurationBase<T>::InputIndex::Key(const wxFileName& file, const wxString& cwd)
{
    wxFileName normal(file);
    normal.Normalize(wxPATH_NORM_DEPR_OLD_DEFAULT | wxPATH_NORM_CASE, cwd, wxPATH_NATIVE);
    return normal.GetFullPath();
}

template <typename T> bool SrcConfigurationBase<T>::InputIndex::Has(const wxString& key) const
{
    if (m_paths.count(key))
        return true;
    std::pair<uint64_t, uint64_t> identity;
    return SrcGetFileIdentity(key, identity) && m_files.count(identity);
}

template <typename T> void SrcConfigurationBase<T>::InputIndex::Add(const wxString& key, const T& record)
{
    std::pair<uint64_t, uint64_t> identity;
    if (record.GetIdentity(identity) || SrcGetFileIdentity(key, identity))
        m_files.insert(identity);
    m_paths.insert(key);
}

template <typename T> int SrcConfigurationBase<T>::AddInputFile(const wxFileName& file, bool smart)
{
    return AddInputFiles(std::vector<wxFileName>(1, file), smart);
}

template <typename T>
int SrcConfigurationBase<T>::AddInputFiles(const std::vector<wxFileName>& files, bool smart, std::vector<int>* results,
                                           bool stopAtFailure)
{
    if (results)
        results->assign(files.size(), SRC_CONFIG_NO_ERROR);
    InputIndex listed(m_inputFiles);
    m_inputFiles.reserve(m_inputFiles.size() + files.size());
    bool changed = false;
    int first = SRC_CONFIG_NO_ERROR;
    const auto refuse = [&](size_t f)
    {
        if (results)
            (*results)[f] = SRC_CONFIG_INPUT_OPEN_FAILED;
        if (first == SRC_CONFIG_NO_ERROR)
            first = SRC_CONFIG_INPUT_OPEN_FAILED;
    };
    for (size_t f = 0; f < files.size(); ++f)
    {
        const wxFileName& file = files[f];
        const wxString key = listed.Key(file);
        if (listed.Has(key))
            continue;
        const size_t before = m_inputFiles.size();
        const SrcFileGroupKind kind = SrcClassifyFileGroup(file);

        // Probed in its place in the list: a record copies its path, and a list of thousands
        // would copy them all once more.
        m_inputFiles.emplace_back();
        if (!m_inputFiles.back().Analyse(file, true))
        {
            m_inputFiles.pop_back();
            refuse(f);
            if (stopAtFailure)
                break;
            continue;
        }
        listed.Add(key, m_inputFiles.back());
        changed = true;

        int failures = 0;
        if (smart && kind != SRC_FILE_GROUP_SINGLE)
        {
            // Partners are taken from a plain listing, not a wildcard pattern, so
            // "*" or "?" in a name match only themselves.
            const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
            const wxString dirName = folder.empty() ? wxString(".") : folder;
            wxLogNull quiet;
            wxDir dir;
            if (wxDir::Exists(dirName) && dir.Open(dirName))
            {
                std::vector<wxFileName> partners;
                wxString name;
                for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
                {
                    wxFileName partner(folder, name);
                    if (SrcIsSameFileGroup(file, partner) && !listed.Has(listed.Key(partner)))
                        partners.push_back(partner);
                }
                for (const wxFileName& partner : partners)
                {
                    m_inputFiles.emplace_back();
                    if (m_inputFiles.back().Analyse(partner, true))
                    {
                        listed.Add(listed.Key(partner), m_inputFiles.back());
                    }
                    else
                    {
                        m_inputFiles.pop_back();
                        ++failures;
                    }
                }
            }
        }

        // The first file into an empty list names the destination after the first of the
        // records it brought, as the list would be sorted then.
        if (before == 0)
        {
            const auto lowest = std::min_element(m_inputFiles.begin(), m_inputFiles.end());
            wxString folder = lowest->GetFile().GetPath(wxPATH_GET_VOLUME);
            if (folder.empty())
                folder = ".";
            m_destination = folder + wxFileName::GetPathSeparator() + "src";
        }
        if (failures)
        {
            refuse(f);
            if (stopAtFailure)
                break;
        }
    }
    if (changed)
    {
        SrcSortByPath(m_inputFiles);
        RegroupInputs();
    }
    return first;
}

template <typename T> bool SrcConfigurationBase<T>::RemoveInputFile(int index)
{
    if (index < -1 || (index >= 0 && (size_t)index >= m_inputFiles.size()))
        return false;
    if (index == -1)
        m_inputFiles.clear();
    else
        m_inputFiles.erase(m_inputFiles.begin() + index);
    RegroupInputs();
    return true;
}

template <typename T> void SrcConfigurationBase<T>::RemoveInputFiles(const std::vector<int>& indices)
{
    std::vector<bool> removed(m_inputFiles.size(), false);
    bool any = false;
    for (int index : indices)
        if (index >= 0 && (size_t)index < m_inputFiles.size())
            removed[(size_t)index] = any = true;
    if (!any)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < m_inputFiles.size(); ++i)
        if (!removed[i])
        {
            if (kept != i)
                m_inputFiles[kept] = std::move(m_inputFiles[i]);
            ++kept;
        }
    m_inputFiles.erase(m_inputFiles.begin() + (long)kept, m_inputFiles.end());
    RegroupInputs();
}

template <typename T> void SrcConfigurationBase<T>::RegroupInputs()
{
    BuildFileGroups(m_fileGroups);
    InputsChanged();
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

template <typename T> void SrcConfigurationBase<T>::BuildFileGroups(std::vector<std::vector<size_t>>& groups) const
{
    // Partners are those with the same kind and the same path once the channel part is cut
    // (SrcIsSameFileGroup), so each input finds its set by that key instead of by a scan.
    const size_t count = m_inputFiles.size();
    std::vector<long> set(count, -1);
    std::vector<size_t> members;
    std::unordered_map<wxString, size_t, SrcPathHash> sets;
    for (size_t i = 0; i < count; ++i)
    {
        const wxFileName& file = m_inputFiles[i].GetFile();
        const SrcFileGroupKind kind = SrcClassifyFileGroup(file);
        if (kind == SRC_FILE_GROUP_SINGLE)
            continue;
        const wxString path = file.GetFullPath();
        const bool inName =
            kind == SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME || kind == SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME;
        const wxString key =
            wxString::Format("%d:", (int)kind) + (inName ? path.BeforeLast('.').BeforeLast('.') : path.BeforeLast('.'));
        const auto found = sets.emplace(key, members.size());
        if (found.second)
            members.push_back(0);
        set[i] = (long)found.first->second;
        ++members[found.first->second];
    }
    std::vector<std::vector<size_t>> result(1);
    std::vector<long> groupOfSet(members.size(), -1);
    for (size_t i = 0; i < count; ++i)
    {
        if (set[i] < 0 || members[(size_t)set[i]] < 2)
        {
            result[0].push_back(i);
            continue;
        }
        long& group = groupOfSet[(size_t)set[i]];
        if (group < 0)
        {
            group = (long)result.size();
            result.emplace_back();
        }
        result[(size_t)group].push_back(i);
    }
    for (size_t g = 1; g < result.size(); ++g)
        std::sort(result[g].begin(), result[g].end(),
                  [this](size_t a, size_t b) { return m_inputFiles[a] < m_inputFiles[b]; });
    groups.swap(result);
}

template <typename T> const SrcOutputPlan& SrcConfigurationBase<T>::GetOutputPlan() const
{
    std::lock_guard<std::mutex> hold(m_planCache.lock);
    PlanCache& cache = m_planCache;
    if (cache.plan && cache.batchMode == m_batchMode && cache.version == m_inputsVersion &&
        cache.inputs == m_inputFiles.size() && cache.groups == m_fileGroups.size() &&
        cache.data == (const void*)m_inputFiles.data())
        return *cache.plan;

    std::vector<int> channels;
    channels.reserve(m_inputFiles.size());
    for (const T& input : m_inputFiles)
        channels.push_back(input.GetChannels());
    // Groups whose indices no longer name an input (written directly and stale) lose those.
    std::vector<std::vector<size_t>> groups;
    groups.reserve(m_fileGroups.size());
    for (const std::vector<size_t>& group : m_fileGroups)
    {
        groups.emplace_back();
        for (size_t member : group)
            if (member < m_inputFiles.size())
                groups.back().push_back(member);
    }
    cache.plan.reset(new SrcOutputPlan(m_batchMode, channels, groups));
    cache.batchMode = m_batchMode;
    cache.version = m_inputsVersion;
    cache.inputs = m_inputFiles.size();
    cache.groups = m_fileGroups.size();
    cache.data = m_inputFiles.data();
    return *cache.plan;
}

template <typename T> unsigned int SrcConfigurationBase<T>::GetJobCount() const
{
    return GetOutputPlan().GetJobCount();
}

template <typename T> std::vector<int> SrcConfigurationBase<T>::GetJobTargets(unsigned int job) const
{
    const SrcPlannedJob* planned = GetOutputPlan().GetJob(job);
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
    const SrcFileGroupKind kind = SrcClassifyFileGroup(input);
    if (stripChannel &&
        (kind == SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME || kind == SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME))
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
    if (!plan.GetOutput(file))
        return wxString();
    return TargetPathIn(plan, file, GetResolvedDestination());
}

template <typename T> std::vector<wxString> SrcConfigurationBase<T>::GetTargetPaths(const SrcOutputPlan& plan) const
{
    const wxString destination = GetResolvedDestination();
    std::vector<wxString> paths;
    paths.reserve(plan.GetOutputs().size());
    for (const SrcPlannedOutput& output : plan.GetOutputs())
        paths.push_back(TargetPathIn(plan, output.number, destination));
    return paths;
}

template <typename T>
wxString SrcConfigurationBase<T>::TargetPathIn(const SrcOutputPlan& plan, int file, const wxString& folder) const
{
    const SrcPlannedOutput* output = plan.GetOutput(file);
    if (!output)
        return wxString();
    wxString postfix = m_postfixEnabled ? m_postfix : wxString();
    if (output->splitChannel > 0)
        postfix += wxString::Format(".%i", output->splitChannel);
    return BuildTargetPath(folder, m_inputFiles[output->stem].GetFile(), postfix, output->stripChannel);
}

template <typename T> int SrcConfigurationBase<T>::Check(bool verbose)
{
    int result = SrcConfiguration::Check(verbose);
    if (result != SRC_CONFIG_NO_ERROR)
        return result;
    if (m_inputFiles.empty())
        return SRC_CONFIG_NO_INPUT_FILES;

    bool failed = false;
    bool reread = false;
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
            failed = true;
        }
    }
    if (reread)
        RegroupInputs();
    if (failed)
        return SRC_CONFIG_INPUT_NOT_LOADABLE;

    const SrcOutputPlan& plan = GetOutputPlan();
    // Inputs that go into one output file must share their rate.
    for (const SrcPlannedJob& job : plan.GetJobs())
        for (size_t input : job.inputs)
            if (m_inputFiles[input].GetSampleRate() != m_inputFiles[job.inputs[0]].GetSampleRate())
                return SRC_CONFIG_RATE_MISMATCH;

    // A pipe or device at a target's name would block its open for good, and a name the file
    // system cannot hold would fail only at the end of the job's work.
    const wxString destination = GetResolvedDestination();
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        const int path = SrcCheckTargetPath(target);
        if (path == SRC_TARGET_PATH_OK)
            continue;
        const bool special = path == SRC_TARGET_PATH_NOT_REGULAR;
        SrcLogMessage("Target \"" + SrcShownPath(target) +
                          (special ? "\" is not a regular file." : "\" has a name too long for the file system."),
                      SRC_LOG_ERROR);
        return special ? SRC_CONFIG_TARGET_NOT_REGULAR : SRC_CONFIG_TARGET_NAME_TOO_LONG;
    }

    // No job may truncate a file that this run still reads, its own or a later job's, whatever
    // the caller allows to be overwritten.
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
        const bool ownJob = std::find(own.begin(), own.end(), found->second) != own.end();
        SrcLogMessage("Target \"" + SrcShownPath(target) + "\" is the input file \"" +
                          SrcShownPath(m_inputFiles[found->second].GetFullPath()) +
                          (ownJob ? "\" of its own job." : "\" of another job."),
                      SRC_LOG_ERROR);
        return SRC_CONFIG_TARGET_IS_INPUT;
    }

    // Every output file as long as the longest input of its job, at the rate of the first.
    const uint64_t maxSize = GetMaxTargetFileSize();
    const uint64_t bitsPerSecond = SrcTargetBitsPerSecond(GetTargetRate(), GetTargetBitsPerSample());
    uint64_t need = 0;
    for (const SrcPlannedJob& job : plan.GetJobs())
    {
        uint64_t frames = 0;
        for (size_t input : job.inputs)
            frames = std::max(frames, m_inputFiles[input].GetLength());
        for (int number : job.outputs)
        {
            const uint64_t size = QDspSaturatingAdd(
                SrcEstimateTargetFileSize(frames, bitsPerSecond, (uint64_t)plan.GetOutputs()[number].channels,
                                          m_inputFiles[job.inputs[0]].GetSampleRate()),
                kTargetFileMargin);
            if (size > maxSize)
                return SRC_CONFIG_TARGET_TOO_LARGE;
            need = QDspSaturatingAdd(need, size);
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
            return SRC_CONFIG_DISK_SPACE_UNKNOWN;
    }
    const uint64_t totalBytes = (uint64_t)total.GetValue();
    const uint64_t freeBytes = (uint64_t)free.GetValue();
    const wxString figures = SrcFormatByteSize(totalBytes) +
                             "\n\tbytes available on disk: " + SrcFormatByteSize(freeBytes) +
                             "\n\tbytes required:          " + SrcFormatByteSize(need);
    if (need > freeBytes)
    {
        SrcLogMessage("Insufficient disk space:\n\ttotal disk capacity:     " + figures, SRC_LOG_ERROR);
        return SRC_CONFIG_DISK_SPACE_INSUFFICIENT;
    }
    if (verbose)
        SrcLogMessage("Disk space:\n\ttotal disk capacity:     " + figures, SRC_LOG_INFO);
    return SRC_CONFIG_NO_ERROR;
}

template <typename T>
int SrcConfigurationBase<T>::ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const
{
    overwrites.Clear();
    collisions.Clear();
    if (m_inputFiles.empty())
        return SRC_CONFIG_NO_INPUT_FILES;
    SrcTargetConflictLists lists(overwrites, collisions);
    const SrcOutputPlan& plan = GetOutputPlan();
    const wxString destination = GetResolvedDestination();
    std::unordered_set<std::pair<uint64_t, uint64_t>, SrcFileIdentityHash> inputFiles;
    inputFiles.reserve(m_inputFiles.size());
    std::pair<uint64_t, uint64_t> identity;
    for (const T& input : m_inputFiles)
        if (SrcGetFileIdentity(input.GetFullPath(), identity))
            inputFiles.insert(identity);
    bool targetIsInput = false;
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        lists.Add(target, m_inputFiles[output.stem].GetFullPath());
        if (SrcGetFileIdentity(target, identity) && inputFiles.count(identity))
            targetIsInput = true;
    }
    if (targetIsInput)
        return SRC_CONFIG_TARGET_IS_INPUT;
    return collisions.empty() ? SRC_CONFIG_NO_ERROR : SRC_CONFIG_TARGET_COLLISION;
}

template <typename T> void SrcConfigurationBase<T>::ListInputFiles(wxArrayString& paths) const
{
    paths.Clear();
    paths.reserve(m_inputFiles.size());
    for (const T& input : m_inputFiles)
        paths.Add(input.GetFullPath());
}

#include "SrcConfigurationBaseIo.h"
