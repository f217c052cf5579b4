/*
 * Keeps the list of input files together with what is derived from it: the file groups, the output
 * plan and the target paths. The methods that add or remove files end in RegroupInputs when the
 * list has changed, and GetOutputPlan then serves a plan for the current state through a cache.
 * Groups and plan refer to inputs by index, so they fit the list only while that order is kept.
 * Target names run through TargetPathIn to BuildTargetPath, where the conversion mode chooses the
 * extension.
 */
#pragma once
// The member bodies of SrcConfigurationBase. SrcConfigurationBase.cpp instantiates them for the
// PCM and DSD input records; only code that brings a record of its own includes this file.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <wx/log.h>

#include "QDspMulDiv.h"
#include "SrcConfigurationBase.h"
#include "SrcFileIdentity.h"
#include "SrcInputList.h"
#include "SrcLogMessage.h"
#include "SrcPathNames.h"
#include "SrcTargetFiles.h"
#include "SrcTargetPathCheck.h"
#include "SrcTargetSize.h"

template <typename T> int SrcConfigurationBase<T>::AddInputFile(const wxFileName& file, bool smart)
{
    return AddInputFiles(std::vector<wxFileName>(1, file), smart);
}

template <typename T>
int SrcConfigurationBase<T>::AddInputFiles(const std::vector<wxFileName>& files, bool smart, std::vector<int>* results,
                                           bool stopAtFailure)
{
    wxString firstFolder;
    bool changed = false;
    const int result = SrcInputList<T>(m_inputFiles).Add(files, smart, results, stopAtFailure, firstFolder, changed);
    // A first folder "/music" makes the destination "/music/src". When no folder comes back, the
    // destination stays as it is.
    if (!firstFolder.empty())
        SetDestination(firstFolder + wxFileName::GetPathSeparator() + "src");
    // Depends on changed and not on result: files may have been added before another one failed,
    // and the groups must cover them.
    if (changed)
        RegroupInputs();
    return result;
}

template <typename T> bool SrcConfigurationBase<T>::RemoveInputFile(int index)
{
    // Load passes -1 here and ignores the result, before it adds the files it has read.
    if (!SrcInputList<T>(m_inputFiles).Remove(index))
        return false;
    RegroupInputs();
    return true;
}

template <typename T> void SrcConfigurationBase<T>::RemoveInputFiles(const std::vector<int>& indices)
{
    // One regrouping serves the whole batch.
    if (SrcInputList<T>(m_inputFiles).Remove(indices))
        RegroupInputs();
}

// Must follow each change of m_inputFiles, as the groups hold indices into it. The groups are
// rebuilt first, so that InputsChanged already finds them up to date.
template <typename T> void SrcConfigurationBase<T>::RegroupInputs()
{
    BuildFileGroups(m_fileGroups);
    InputsChanged();
}

template <typename T> bool SrcConfigurationBase<T>::operator==(const SrcConfigurationBase<T>& other) const
{
    if (!SrcConfiguration::operator==(other) || m_inputFiles.size() != other.m_inputFiles.size())
        return false;
    // The sizes are equal here, so the index is valid in both lists. Files are compared position
    // by position, which makes their order count. The groups are left out, as they follow from the
    // list.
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
    SrcInputList<T>::Group(m_inputFiles, groups);
}

// The reference comes out of m_planCache: fetch the plan again after the inputs or the batch mode
// have changed instead of holding on to it.
template <typename T> const SrcOutputPlan& SrcConfigurationBase<T>::GetOutputPlan() const
{
    // The address of the records is part of the key, so a copied configuration, whose non-empty
    // list lies elsewhere, does not match a key made for the original.
    const SrcOutputPlanCache::Key key = {GetBatchMode(), m_inputsVersion, m_inputFiles.size(), m_fileGroups.size(),
                                         m_inputFiles.data()};
    return m_planCache.Get(key, m_inputFiles, m_fileGroups);
}

template <typename T> unsigned int SrcConfigurationBase<T>::GetJobCount() const
{
    return GetOutputPlan().GetJobCount();
}

template <typename T> std::vector<int> SrcConfigurationBase<T>::GetJobTargets(unsigned int job) const
{
    const SrcPlannedJob* planned = GetOutputPlan().GetJob(job);
    // A job number the plan does not know gives an empty list, not an error.
    return planned ? planned->outputs : std::vector<int>();
}

template <typename T> std::vector<const T*> SrcConfigurationBase<T>::GetJobInputs(unsigned int job) const
{
    return GetJobInputs(GetOutputPlan(), job);
}

// The pointers lead into m_inputFiles and are good only until the list changes. A caller that
// already holds a plan, such as Describe, passes it in to stay with that plan.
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
    // If the classifier finds a channel letter in "song.L.dff", the name "song.L" is cut to
    // "song", and postfix "-d2p" with extension "wav" gives "song-d2p.wav". Other kinds must not
    // get here: BeforeLast returns an empty string for a name without a dot.
    if (stripChannel &&
        (kind == SRC_FILE_GROUP_CHANNEL_LETTER_IN_NAME || kind == SRC_FILE_GROUP_CHANNEL_NUMBER_IN_NAME))
        name = name.BeforeLast('.');
    wxString path = folder;
    // A folder that already ends in a separator, such as the root, must not get a second one.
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
    // Tested before the destination is resolved; an unknown number gives an empty path.
    if (!plan.GetOutput(file))
        return wxString();
    return TargetPathIn(plan, file, GetResolvedDestination());
}

template <typename T> std::vector<wxString> SrcConfigurationBase<T>::GetTargetPaths(const SrcOutputPlan& plan) const
{
    // Resolved once for the whole list, so all paths share the same folder.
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
    wxString postfix = GetPostfixEnabled() ? GetPostfix() : wxString();
    // Added even when the postfix is off, so that targets split by channel keep different names.
    // Postfix "-d2p" and channel 2 give "-d2p.2"; a value of 0 adds nothing.
    if (output->splitChannel > 0)
        postfix += wxString::Format(".%i", output->splitChannel);
    // stem is the index of the input that lends its name to the target.
    return BuildTargetPath(folder, m_inputFiles[output->stem].GetFile(), postfix, output->stripChannel);
}

template <typename T>
int SrcConfigurationBase<T>::ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const
{
    // Cleared ahead of the first return, so the caller gets no entries left from an earlier call.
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
    // Identities are looked up by path here, because nothing in this method has refreshed the
    // records, unlike the run of Check.
    for (const T& input : m_inputFiles)
        if (SrcGetFileIdentity(input.GetFullPath(), identity))
            inputFiles.insert(identity);
    bool targetIsInput = false;
    for (const SrcPlannedOutput& output : plan.GetOutputs())
    {
        const wxString target = TargetPathIn(plan, output.number, destination);
        lists.Add(target, m_inputFiles[output.stem].GetFullPath());
        // The loop goes on after a hit, so the lists cover all outputs even when the result is an
        // error.
        if (SrcGetFileIdentity(target, identity) && inputFiles.count(identity))
            targetIsInput = true;
    }
    // A target that is an input outranks a collision. Overwrites alone leave the result at no
    // error, so the caller has to look at that list itself.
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

#include "SrcConfigurationBaseChecks.h"
#include "SrcConfigurationBaseIo.h"
