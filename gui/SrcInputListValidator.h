#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/validate.h>

#include "SrcConfigurationBase.h"
#include "SrcInputFileInfoDsd.h"
#include "SrcInputFileInfoPcm.h"
#include "SrcValidatorControls.h"

// The report list ID_LISTCTRL_FILES of the editors: one read-only row per
// input of the edited configuration, rebuilt at every transfer to the window.
// Columns: "Source", "Rate", "Length", "Channels", "Source Path",
// "Target(s)", then "Format" for PCM inputs or "Ch Descr" and "Comments" for
// DSD inputs. A row's item data is the index of its input in the
// configuration's input list.

// The headings, for PCM (T = SrcInputFileInfoPcm) or DSD inputs.
template <typename T> wxArrayString InputListHeadings();
template <> wxArrayString InputListHeadings<SrcInputFileInfoPcm>();
template <> wxArrayString InputListHeadings<SrcInputFileInfoDsd>();

// One row's texts, a text per column: name with extension, "%.1fkHz",
// "%ih:%im:%is.%ims", channels, folder, the target names, and the encoding
// name (PCM) or the channel IDs and "[k] comment" texts (DSD).
wxArrayString InputListRow(const SrcInputFileInfoPcm& input, const wxArrayString& targetPaths);
wxArrayString InputListRow(const SrcInputFileInfoDsd& input, const wxArrayString& targetPaths);
// The names (with extension, no folder) of target paths joined with ", ";
// an empty path is an empty name.
wxString JoinTargetNames(const wxArrayString& targetPaths);

namespace inputlist
{
// The position of a record of the configuration in its input list; -1 when it
// holds none identical to it.
template <typename T> int InputIndex(const SrcConfigurationBase<T>& configuration, const T* input)
{
    const std::vector<T>& inputs = configuration.m_inputFiles;
    if (inputs.empty())
        return -1;
    const std::less<const T*> before;
    if (!before(input, inputs.data()) && before(input, inputs.data() + inputs.size()))
        return (int)(input - inputs.data());
    // Members of the file groups are copies: found by their order, confirmed as identical.
    auto at = std::lower_bound(inputs.begin(), inputs.end(), *input);
    if (at != inputs.end() && at->IsIdentical(*input))
        return (int)(at - inputs.begin());
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].IsIdentical(*input))
            return (int)i;
    return -1;
}
} // namespace inputlist

// The target paths of every input, in input-list order: the outputs of the
// first job that reads the input, under the configuration's batch mode. This
// is the one place where the list asks which files an input goes into.
template <typename T> std::vector<wxArrayString> InputListTargetPaths(const SrcConfigurationBase<T>& configuration)
{
    std::vector<wxArrayString> paths(configuration.m_inputFiles.size());
    std::vector<bool> found(paths.size(), false);
    for (unsigned int job = 0; job < configuration.GetJobCount(); ++job)
    {
        const std::vector<int> outputs = configuration.GetJobTargets(job);
        for (const T* input : configuration.GetJobInputs(job))
        {
            const int i = inputlist::InputIndex(configuration, input);
            if (i < 0 || found[(size_t)i])
                continue;
            found[(size_t)i] = true;
            for (int output : outputs)
                paths[(size_t)i].Add(configuration.GetTargetPath(output));
        }
    }
    return paths;
}

// Every row of the list, in input-list order.
template <typename T> std::vector<wxArrayString> InputListRows(const SrcConfigurationBase<T>& configuration)
{
    const std::vector<wxArrayString> targets = InputListTargetPaths(configuration);
    std::vector<wxArrayString> rows;
    for (size_t i = 0; i < configuration.m_inputFiles.size(); ++i)
        rows.push_back(InputListRow(configuration.m_inputFiles[i], targets[i]));
    return rows;
}

// Fills list with rows: the headings become the columns when it has none;
// columns it has keep their widths, so sizes restored by the editor survive.
void FillInputList(wxListCtrl& list, const wxArrayString& headings, const std::vector<wxArrayString>& rows);

template <typename T> class SrcInputListValidator : public wxValidator
{
public:
    explicit SrcInputListValidator(SrcConfigurationBase<T>* configuration) : m_configuration(configuration) {}
    SrcInputListValidator(const SrcInputListValidator&) = default;
    ~SrcInputListValidator() override {}

    wxObject* Clone() const override { return new SrcInputListValidator(*this); }
    bool TransferToWindow() override
    {
        wxListCtrl* list = ValidatorListControl(*this);
        if (!list || !m_configuration)
            return false;
        FillInputList(*list, InputListHeadings<T>(), InputListRows(*m_configuration));
        return true;
    }
    // The list is only shown; inputs change through the editor's commands.
    bool TransferFromWindow() override { return true; }

private:
    SrcConfigurationBase<T>* m_configuration;
};

// The instances the editors use, compiled once in the library.
extern template class SrcInputListValidator<SrcInputFileInfoPcm>;
extern template class SrcInputListValidator<SrcInputFileInfoDsd>;
