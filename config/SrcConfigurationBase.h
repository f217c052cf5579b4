#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// Hash of a path's characters, for sets of paths compared exactly.
struct SrcPathHash
{
    size_t operator()(const wxString& path) const
    {
        return std::hash<std::wstring_view>()(std::wstring_view(path.wc_str(), path.length()));
    }
};

// Device and inode of an existing file (links followed); false when it cannot be read.
bool GetFileIdentity(const wxString& path, std::pair<uint64_t, uint64_t>& identity);

struct SrcFileIdentityHash
{
    size_t operator()(const std::pair<uint64_t, uint64_t>& id) const
    {
        return std::hash<uint64_t>()(id.first * 0x9E3779B97F4A7C15ull ^ id.second);
    }
};

// The overwrite and collision lists of CheckTargetCollision, with hashed look-ups so that a run
// of many outputs is listed in linear time; the lists come out exactly as the function makes them.
class SrcTargetConflictLists
{
public:
    SrcTargetConflictLists(wxArrayString& overwrites, wxArrayString& collisions)
        : m_overwrites(overwrites), m_collisions(collisions)
    {
    }
    void Add(const wxString& target, const wxString& source);

private:
    wxArrayString& m_overwrites;
    wxArrayString& m_collisions;
    std::unordered_set<wxString, SrcPathHash> m_overwritten;
    std::unordered_map<wxString, wxString, SrcPathHash> m_firstSource;
};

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
    // As AddInputFile for each file in turn, with the list sorted and regrouped once at the
    // end: results (when given) gets every file's code, and with stopAtFailure no file after
    // the first that fails is tried. The first code that is not 0, else 0.
    int AddInputFiles(const std::vector<wxFileName>& files, bool smart, std::vector<int>* results = nullptr,
                      bool stopAtFailure = false);
    // -1 removes every input; false for an index that names no input.
    virtual bool RemoveInputFile(int index);
    // Removes the inputs at these indices (any order; repeats and indices that name no input
    // are ignored), regrouping once.
    void RemoveInputFiles(const std::vector<int>& indices);
    // Whoever writes m_inputFiles or m_fileGroups directly calls this afterwards, so that the
    // output plan is made again.
    void InputsChanged() { ++m_inputsVersion; }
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
    // of the run's inputs (any job's), 19 an output too large for the container,
    // 20 and 21 disk space.
    int Check(bool verbose) override;
    int ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const override;
    unsigned int GetJobCount() const override;
    // Input keys and job lines (SrcConfigurationBaseIo.h).
    wxString& Describe(wxString& out, int job) const override;
    int Load(wxConfigBase& config, wxString version) override;
    int Save(wxConfigBase& config) const override;

    // The jobs and output files of the inputs, groups and batch mode as they
    // are now; its input indices count in m_inputFiles. Made once per state of
    // these and kept (under a lock, so a conversion thread and the window may
    // both ask); the reference holds until the inputs or the batch mode change.
    const SrcOutputPlan& GetOutputPlan() const;
    // Path of output file `file`; empty for a number that names none.
    wxString GetTargetPath(int file) const;
    wxString GetTargetPath(const SrcOutputPlan& plan, int file) const;
    // The paths of every output file of plan, in number order, the destination resolved once.
    std::vector<wxString> GetTargetPaths(const SrcOutputPlan& plan) const;
    // Output file numbers of a job and the inputs it reads, in order; empty
    // for a job number that is not below GetJobCount.
    std::vector<int> GetJobTargets(unsigned int job) const;
    std::vector<const T*> GetJobInputs(unsigned int job) const;
    std::vector<const T*> GetJobInputs(const SrcOutputPlan& plan, unsigned int job) const;

    // Read-only outside this class (see InputsChanged).
    std::vector<T> m_inputFiles;              // sorted, no file twice
    std::vector<std::vector<T>> m_fileGroups; // rebuilt after every change of the inputs

protected:
    static wxString ComposeTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                      bool stripChannel, const wxString& extension);

private:
    // The files of the input list as AddInputFile compares them (wxFileName::SameAs: the
    // normalised path, or the same device and inode), hashed.
    class InputIndex
    {
    public:
        explicit InputIndex(const std::vector<T>& inputs);
        bool Has(const wxFileName& file) const;
        void Add(const wxFileName& file);

    private:
        static wxString Key(const wxFileName& file, const wxString& cwd);
        wxString m_cwd;
        std::unordered_set<wxString, SrcPathHash> m_paths;
        std::unordered_set<std::pair<uint64_t, uint64_t>, SrcFileIdentityHash> m_files;
    };

    // The kept plan and what it was made from; a copy of a configuration starts without one.
    struct PlanCache
    {
        PlanCache() {}
        PlanCache(const PlanCache&) {}
        PlanCache& operator=(const PlanCache&)
        {
            std::lock_guard<std::mutex> hold(lock);
            plan.reset();
            return *this;
        }
        std::mutex lock;
        std::unique_ptr<SrcOutputPlan> plan;
        int batchMode = 0;
        uint64_t version = 0;
        size_t inputs = 0;
        size_t groups = 0;
        const void* data = nullptr;
    };

    void RegroupInputs();
    // The target path of an output under folder (the resolved destination), for loops that
    // resolve it once.
    wxString TargetPathIn(const SrcOutputPlan& plan, int file, const wxString& folder) const;

    uint64_t m_inputsVersion = 0;
    mutable PlanCache m_planCache;
};

template <typename T> SrcConfigurationBase<T>::InputIndex::InputIndex(const std::vector<T>& inputs) : m_cwd(wxGetCwd())
{
    m_paths.reserve(inputs.size());
    m_files.reserve(inputs.size());
    for (const T& input : inputs)
        Add(input.GetFile());
}

template <typename T> wxString SrcConfigurationBase<T>::InputIndex::Key(const wxFileName& file, const wxString& cwd)
{
    wxFileName normal(file);
    normal.Normalize(wxPATH_NORM_DEPR_OLD_DEFAULT | wxPATH_NORM_CASE, cwd, wxPATH_NATIVE);
    return normal.GetFullPath();
}

template <typename T> bool SrcConfigurationBase<T>::InputIndex::Has(const wxFileName& file) const
{
    if (m_paths.count(Key(file, m_cwd)))
        return true;
    std::pair<uint64_t, uint64_t> identity;
    return GetFileIdentity(Key(file, m_cwd), identity) && m_files.count(identity);
}

template <typename T> void SrcConfigurationBase<T>::InputIndex::Add(const wxFileName& file)
{
    const wxString key = Key(file, m_cwd);
    std::pair<uint64_t, uint64_t> identity;
    if (GetFileIdentity(key, identity))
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
        results->assign(files.size(), ConfigNoError);
    InputIndex listed(m_inputFiles);
    bool changed = false;
    int first = ConfigNoError;
    const auto refuse = [&](size_t f)
    {
        if (results)
            (*results)[f] = ConfigInputOpenFailed;
        if (first == ConfigNoError)
            first = ConfigInputOpenFailed;
    };
    for (size_t f = 0; f < files.size(); ++f)
    {
        const wxFileName& file = files[f];
        if (listed.Has(file))
            continue;
        const size_t before = m_inputFiles.size();
        const FileGroupKind kind = ClassifyFileGroup(file);

        T record;
        if (!record.Analyse(file, true))
        {
            refuse(f);
            if (stopAtFailure)
                break;
            continue;
        }
        m_inputFiles.push_back(record);
        listed.Add(record.GetFile());
        changed = true;

        int failures = 0;
        if (smart && kind != FileGroupKind::Single)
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
                    if (IsSameFileGroup(file, partner) && !listed.Has(partner))
                        partners.push_back(partner);
                }
                for (const wxFileName& partner : partners)
                {
                    T r;
                    if (r.Analyse(partner, true))
                    {
                        m_inputFiles.push_back(r);
                        listed.Add(r.GetFile());
                    }
                    else
                    {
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
        std::sort(m_inputFiles.begin(), m_inputFiles.end());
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

template <typename T> void SrcConfigurationBase<T>::BuildFileGroups(std::vector<std::vector<T>>& groups) const
{
    // Partners are those with the same kind and the same path once the channel part is cut
    // (IsSameFileGroup), so each input finds its set by that key instead of by a scan.
    const size_t count = m_inputFiles.size();
    std::vector<long> set(count, -1);
    std::vector<size_t> members;
    std::unordered_map<wxString, size_t, SrcPathHash> sets;
    for (size_t i = 0; i < count; ++i)
    {
        const wxFileName& file = m_inputFiles[i].GetFile();
        const FileGroupKind kind = ClassifyFileGroup(file);
        if (kind == FileGroupKind::Single)
            continue;
        const wxString path = file.GetFullPath();
        const bool inName = kind == FileGroupKind::ChannelLetterInName || kind == FileGroupKind::ChannelNumberInName;
        const wxString key =
            wxString::Format("%d:", (int)kind) + (inName ? path.BeforeLast('.').BeforeLast('.') : path.BeforeLast('.'));
        const auto found = sets.emplace(key, members.size());
        if (found.second)
            members.push_back(0);
        set[i] = (long)found.first->second;
        ++members[found.first->second];
    }
    std::vector<std::vector<T>> result(1);
    std::vector<long> groupOfSet(members.size(), -1);
    for (size_t i = 0; i < count; ++i)
    {
        if (set[i] < 0 || members[(size_t)set[i]] < 2)
        {
            result[0].push_back(m_inputFiles[i]);
            continue;
        }
        long& group = groupOfSet[(size_t)set[i]];
        if (group < 0)
        {
            group = (long)result.size();
            result.emplace_back();
        }
        result[(size_t)group].push_back(m_inputFiles[i]);
    }
    for (size_t g = 1; g < result.size(); ++g)
        std::sort(result[g].begin(), result[g].end());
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
    // The groups hold copies of the records: each member is found again by its path.
    std::unordered_map<wxString, size_t, SrcPathHash> index;
    index.reserve(m_inputFiles.size());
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
    RegroupInputs();
    if (failed)
        return ConfigInputNotLoadable;

    const SrcOutputPlan& plan = GetOutputPlan();
    // Inputs that go into one output file must share their rate.
    for (const SrcPlannedJob& job : plan.GetJobs())
        for (size_t input : job.inputs)
            if (m_inputFiles[input].GetSampleRate() != m_inputFiles[job.inputs[0]].GetSampleRate())
                return ConfigRateMismatch;

    // No job may truncate a file that this run still reads, its own or a later job's, whatever
    // the caller allows to be overwritten.
    const wxString destination = GetResolvedDestination();
    std::unordered_map<std::pair<uint64_t, uint64_t>, size_t, SrcFileIdentityHash> inputFiles;
    inputFiles.reserve(m_inputFiles.size());
    std::pair<uint64_t, uint64_t> identity;
    for (size_t i = 0; i < m_inputFiles.size(); ++i)
        if (GetFileIdentity(m_inputFiles[i].GetFullPath(), identity))
            inputFiles.emplace(identity, i);
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        if (!GetFileIdentity(target, identity))
            continue;
        const auto found = inputFiles.find(identity);
        if (found == inputFiles.end())
            continue;
        const std::vector<size_t>& own = plan.GetJobs()[output.job].inputs;
        const bool ownJob = std::find(own.begin(), own.end(), found->second) != own.end();
        SrcLogMessage("Target \"" + target + "\" is the input file \"" + m_inputFiles[found->second].GetFullPath() +
                          (ownJob ? "\" of its own job." : "\" of another job."),
                      2);
        return ConfigTargetIsInput;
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
    SrcTargetConflictLists lists(overwrites, collisions);
    const SrcOutputPlan& plan = GetOutputPlan();
    const wxString destination = GetResolvedDestination();
    std::unordered_set<std::pair<uint64_t, uint64_t>, SrcFileIdentityHash> inputFiles;
    inputFiles.reserve(m_inputFiles.size());
    std::pair<uint64_t, uint64_t> identity;
    for (const T& input : m_inputFiles)
        if (GetFileIdentity(input.GetFullPath(), identity))
            inputFiles.insert(identity);
    bool targetIsInput = false;
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        lists.Add(target, m_inputFiles[output.stem].GetFullPath());
        if (GetFileIdentity(target, identity) && inputFiles.count(identity))
            targetIsInput = true;
    }
    if (targetIsInput)
        return ConfigTargetIsInput;
    return collisions.empty() ? ConfigNoError : ConfigTargetCollision;
}

#include "SrcConfigurationBaseIo.h"
