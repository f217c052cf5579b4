#pragma once
// Adding, removing and grouping the input records of a configuration. The records and groups
// stay with the configuration; this works on them in place. Instantiated with
// SrcConfigurationBase (SrcConfigurationBaseImpl.h includes this file).
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "SrcConfiguration.h"
#include "SrcFileGroups.h"
#include "SrcFileIdentity.h"
#include "SrcPathNames.h"

template <typename T> class SrcInputList
{
public:
    using Groups = std::vector<std::vector<size_t>>;

    // files: sorted, no file twice, before and after every call.
    explicit SrcInputList(std::vector<T>& files) : m_files(files) {}

    // Probes and adds each file (smart: with the partners of its set beside it), sorting once at
    // the end. results (when given) gets every file's code; with stopAtFailure no file after the
    // first that fails is tried. firstFolder gets the folder of the lowest record that the first
    // file into an empty list brought, and stays as it is when there was none. The first code
    // that is not 0, else 0; changed tells whether the list changed.
    int Add(const std::vector<wxFileName>& files, bool smart, std::vector<int>* results, bool stopAtFailure,
            wxString& firstFolder, bool& changed);
    // -1 removes every input; false for an index that names no input.
    bool Remove(int index);
    // Any order; repeats and indices that name no input are ignored. False when nothing went.
    bool Remove(const std::vector<int>& indices);
    // Group 0 the inputs of files without partner, then one sorted group per set, in the order
    // of their first members; indices into files.
    static void Group(const std::vector<T>& files, Groups& groups);

private:
    // The listed files as Add compares them (wxFileName::SameAs: the normalised path, or the
    // same device and inode), hashed.
    class Index;
    // Probes file in its place at the end of the list: a record copies its path, and a list of
    // thousands would copy them all once more.
    bool Probe(const wxFileName& file, Index& listed);
    // The partners of file's set in its folder (a plain listing, so "*" or "?" in a name match
    // only themselves) that are not listed yet; the number of them that failed their probe.
    int AddPartners(const wxFileName& file, Index& listed);

    std::vector<T>& m_files;
};

template <typename T> class SrcInputList<T>::Index
{
public:
    explicit Index(const std::vector<T>& inputs);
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

template <typename T> SrcInputList<T>::Index::Index(const std::vector<T>& inputs) : m_cwd(wxGetCwd())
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

template <typename T> wxString SrcInputList<T>::Index::Key(const wxFileName& file, const wxString& cwd)
{
    wxFileName normal(file);
    normal.Normalize(wxPATH_NORM_DEPR_OLD_DEFAULT | wxPATH_NORM_CASE, cwd, wxPATH_NATIVE);
    return normal.GetFullPath();
}

template <typename T> bool SrcInputList<T>::Index::Has(const wxString& key) const
{
    if (m_paths.count(key))
        return true;
    std::pair<uint64_t, uint64_t> identity;
    return SrcGetFileIdentity(key, identity) && m_files.count(identity);
}

template <typename T> void SrcInputList<T>::Index::Add(const wxString& key, const T& record)
{
    std::pair<uint64_t, uint64_t> identity;
    if (record.GetIdentity(identity) || SrcGetFileIdentity(key, identity))
        m_files.insert(identity);
    m_paths.insert(key);
}

template <typename T> bool SrcInputList<T>::Probe(const wxFileName& file, Index& listed)
{
    m_files.emplace_back();
    if (!m_files.back().Analyse(file, true))
    {
        m_files.pop_back();
        return false;
    }
    listed.Add(listed.Key(file), m_files.back());
    return true;
}

template <typename T> int SrcInputList<T>::AddPartners(const wxFileName& file, Index& listed)
{
    const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    const wxString dirName = folder.empty() ? wxString(".") : folder;
    wxLogNull quiet;
    wxDir dir;
    if (!wxDir::Exists(dirName) || !dir.Open(dirName))
        return 0;
    std::vector<wxFileName> partners;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        wxFileName partner(folder, name);
        if (SrcIsSameFileGroup(file, partner) && !listed.Has(listed.Key(partner)))
            partners.push_back(partner);
    }
    int failures = 0;
    for (const wxFileName& partner : partners)
        if (!Probe(partner, listed))
            ++failures;
    return failures;
}

template <typename T>
int SrcInputList<T>::Add(const std::vector<wxFileName>& files, bool smart, std::vector<int>* results,
                         bool stopAtFailure, wxString& firstFolder, bool& changed)
{
    if (results)
        results->assign(files.size(), SRC_CONFIG_NO_ERROR);
    Index listed(m_files);
    m_files.reserve(m_files.size() + files.size());
    changed = false;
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
        if (listed.Has(listed.Key(file)))
            continue;
        const size_t before = m_files.size();
        if (!Probe(file, listed))
        {
            refuse(f);
            if (stopAtFailure)
                break;
            continue;
        }
        changed = true;
        const int failures =
            smart && SrcClassifyFileGroup(file) != SRC_FILE_GROUP_SINGLE ? AddPartners(file, listed) : 0;

        // Named after the first of the records, as the list would be sorted then.
        if (before == 0)
        {
            const auto lowest = std::min_element(m_files.begin(), m_files.end());
            firstFolder = lowest->GetFile().GetPath(wxPATH_GET_VOLUME);
            if (firstFolder.empty())
                firstFolder = ".";
        }
        if (failures)
        {
            refuse(f);
            if (stopAtFailure)
                break;
        }
    }
    if (changed)
        SrcSortByPath(m_files);
    return first;
}

template <typename T> bool SrcInputList<T>::Remove(int index)
{
    if (index < -1 || (index >= 0 && (size_t)index >= m_files.size()))
        return false;
    if (index == -1)
        m_files.clear();
    else
        m_files.erase(m_files.begin() + index);
    return true;
}

template <typename T> bool SrcInputList<T>::Remove(const std::vector<int>& indices)
{
    std::vector<bool> removed(m_files.size(), false);
    bool any = false;
    for (int index : indices)
        if (index >= 0 && (size_t)index < m_files.size())
            removed[(size_t)index] = any = true;
    if (!any)
        return false;
    size_t kept = 0;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (!removed[i])
        {
            if (kept != i)
                m_files[kept] = std::move(m_files[i]);
            ++kept;
        }
    m_files.erase(m_files.begin() + (long)kept, m_files.end());
    return true;
}

template <typename T> void SrcInputList<T>::Group(const std::vector<T>& files, Groups& groups)
{
    // Partners are those with the same kind and the same path once the channel part is cut
    // (SrcIsSameFileGroup), so each input finds its set by that key instead of by a scan.
    const size_t count = files.size();
    std::vector<long> set(count, -1);
    std::vector<size_t> members;
    std::unordered_map<wxString, size_t, SrcPathHash> sets;
    for (size_t i = 0; i < count; ++i)
    {
        const wxFileName& file = files[i].GetFile();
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
    Groups result(1);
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
        std::sort(result[g].begin(), result[g].end(), [&files](size_t a, size_t b) { return files[a] < files[b]; });
    groups.swap(result);
}
