#pragma once
#include <cstdint>
#include <vector>

#include <wx/filename.h>

#include "SrcConfiguration.h"
#include "SrcOutputPlan.h"
#include "SrcOutputPlanCache.h"

// The part of a configuration that holds its input records (PCM or DSD) and
// derives from them the multi-mono groups and, through its output plan
// (SrcOutputPlan.h), the jobs and the target paths. Its members are compiled for the PCM
// and DSD records in SrcConfigurationBase.cpp; a record of another type includes
// SrcConfigurationBaseImpl.h.
template <typename T> class SrcConfigurationBase : public SrcConfiguration
{
public:
    SrcConfigurationBase() {}
    SrcConfigurationBase(const SrcConfigurationBase&) = default;
    SrcConfigurationBase& operator=(const SrcConfigurationBase&) = default;
    // A loaded list is handed over without copying its records.
    SrcConfigurationBase(SrcConfigurationBase&&) noexcept = default;
    SrcConfigurationBase& operator=(SrcConfigurationBase&&) noexcept = default;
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
    // Shared fields equal and the inputs pairwise identical (T::IsIdentical).
    virtual bool operator==(const SrcConfigurationBase<T>& other) const;
    virtual bool operator!=(const SrcConfigurationBase<T>& other) const;
    // folder + separator + input name (without extension; with stripChannel a
    // channel in the name is cut) + postfix + "." + the mode's extension.
    // ComposeTargetPath does the joining.
    virtual wxString BuildTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                     bool stripChannel) const = 0;
    // Refills groups from the input list, as indices into GetInputFiles(): group 0 the inputs
    // without partner, then one sorted group per set, in the order of their first members.
    virtual void BuildFileGroups(std::vector<std::vector<size_t>>& groups) const;

    // Re-probes the inputs, then: 17 no inputs, 26 an input no longer
    // readable, 18 rates differing inside one output, 34 a target that is one
    // of the run's inputs (any job's), 19 an output too large for the container,
    // 20 and 21 disk space.
    int Check(bool verbose) override;
    int ListTargetConflicts(wxArrayString& overwrites, wxArrayString& collisions) const override;
    void ListInputFiles(wxArrayString& paths) const override;
    unsigned int GetJobCount() const override;
    // Input keys and job lines (SrcConfigurationBaseIo.h).
    wxString& Describe(wxString& out, int job) const override;
    int Load(wxConfigBase& config, wxString version) override;
    int Save(wxConfigBase& config) const override;

    // The jobs and output files of the inputs, groups and batch mode as they
    // are now; its input indices count in GetInputFiles(). Made once per state of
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

    // Sorted, no file twice; changed through AddInputFile(s) and RemoveInputFile(s) only.
    const std::vector<T>& GetInputFiles() const { return m_inputFiles; }
    // Indices into GetInputFiles, rebuilt after every change of the inputs (see BuildFileGroups).
    const std::vector<std::vector<size_t>>& GetFileGroups() const { return m_fileGroups; }

protected:
    static wxString ComposeTargetPath(const wxString& folder, const wxFileName& input, const wxString& postfix,
                                      bool stripChannel, const wxString& extension);

private:
    void RegroupInputs();
    // The checks that Check runs after the shared ones, in this order (SrcConfigurationBaseChecks.h).
    int CheckInputsReadable();
    int CheckRatesPerOutput(const SrcOutputPlan& plan) const;
    int CheckTargetNames(const SrcOutputPlan& plan, const wxString& destination) const;
    int CheckTargetsAreNotInputs(const SrcOutputPlan& plan, const wxString& destination) const;
    // need: the bytes of every output file, the margin included.
    int CheckTargetSizes(const SrcOutputPlan& plan, uint64_t& need) const;
    // The target path of an output under folder (the resolved destination), for loops that
    // resolve it once.
    wxString TargetPathIn(const SrcOutputPlan& plan, int file, const wxString& folder) const;

    // After every change of the inputs or groups, so that the output plan is made again.
    void InputsChanged() { ++m_inputsVersion; }

    std::vector<T> m_inputFiles;
    std::vector<std::vector<size_t>> m_fileGroups;
    uint64_t m_inputsVersion = 0;
    mutable SrcOutputPlanCache m_planCache;
};
