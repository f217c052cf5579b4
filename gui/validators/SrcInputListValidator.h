#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/listctrl.h>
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
template <typename T> wxArrayString SrcInputListHeadings();
template <> wxArrayString SrcInputListHeadings<SrcInputFileInfoPcm>();
template <> wxArrayString SrcInputListHeadings<SrcInputFileInfoDsd>();

// One row's texts, a text per column: name with extension, "%.1fkHz",
// "%ih:%im:%is.%ims", channels, folder, the target names, and the encoding
// name (PCM) or the channel IDs and "[k] comment" texts (DSD).
wxArrayString SrcInputListRow(const SrcInputFileInfoPcm& input, const wxArrayString& targetPaths);
wxArrayString SrcInputListRow(const SrcInputFileInfoDsd& input, const wxArrayString& targetPaths);
// The names (with extension, no folder) of target paths joined with ", ";
// an empty path is an empty name.
wxString SrcJoinTargetNames(const wxArrayString& targetPaths);

// The target paths of every input, in input-list order: the outputs of the
// first job that reads the input, under the configuration's batch mode. This
// is the one place where the list asks which files an input goes into.
template <typename T> std::vector<wxArrayString> SrcInputListTargetPaths(const SrcConfigurationBase<T>& configuration)
{
    std::vector<wxArrayString> paths(configuration.GetInputFiles().size());
    std::vector<bool> found(paths.size(), false);
    const SrcOutputPlan& plan = configuration.GetOutputPlan();
    const std::vector<wxString> targets = configuration.GetTargetPaths(plan);
    for (const SrcPlannedJob& job : plan.GetJobs())
    {
        for (size_t i : job.inputs)
        {
            if (i >= paths.size() || found[i])
                continue;
            found[i] = true;
            for (int output : job.outputs)
                paths[i].Add(targets[(size_t)output]);
        }
    }
    return paths;
}

// Every row of the list, in input-list order.
template <typename T> std::vector<wxArrayString> SrcInputListRows(const SrcConfigurationBase<T>& configuration)
{
    const std::vector<wxArrayString> targets = SrcInputListTargetPaths(configuration);
    std::vector<wxArrayString> rows;
    rows.reserve(configuration.GetInputFiles().size());
    for (size_t i = 0; i < configuration.GetInputFiles().size(); ++i)
        rows.push_back(SrcInputListRow(configuration.GetInputFiles()[i], targets[i]));
    return rows;
}

// The editors' input list as a virtual report list that shows the rows it holds: a list of
// 10,000 inputs fills at once, where a plain list measures every cell's text as it is set. Its
// row of an item is the item's index; it carries no item data (SrcSelectedItemData knows).
class SrcInputListCtrl : public wxListCtrl
{
public:
    SrcInputListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Shows rows from the first, as a new list: no item selected, none current.
    void ShowRows(const std::vector<wxArrayString>& rows);
    // Shows rows in place of as many rows as it has, keeping selection and scrolling; only
    // rows that differ are drawn again.
    void UpdateRows(const std::vector<wxArrayString>& rows);
    const std::vector<wxArrayString>& GetRows() const { return m_rows; }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::vector<wxArrayString> m_rows;
};

// Puts an SrcInputListCtrl in the place of list (a plain list of a loaded layout, empty): the
// same id, size, style, tool tip, sizer place and tab order; list is destroyed. Null, and list
// kept, when it has no sizer to take the new one.
SrcInputListCtrl* SrcReplaceWithInputList(wxListCtrl* list);

// Fills list with rows: the headings become the columns when it has none;
// columns it has keep their widths, so sizes restored by the editor survive.
// The list is frozen while it is filled.
void SrcFillInputList(wxListCtrl& list, const wxArrayString& headings, const std::vector<wxArrayString>& rows);

// Rewrites only the cells of list whose text differs between shown (what it holds) and rows,
// frozen; both have one entry per row of list.
void SrcUpdateInputListTexts(wxListCtrl& list, const std::vector<wxArrayString>& shown,
                             const std::vector<wxArrayString>& rows);

// A width for column that shows its heading and its longest texts whole.
int SrcInputListFittingWidth(wxListCtrl& list, int column);

template <typename T> class SrcInputListValidator : public wxValidator
{
public:
    explicit SrcInputListValidator(SrcConfigurationBase<T>* configuration) : m_configuration(configuration) {}
    SrcInputListValidator(const SrcInputListValidator&) = default;
    ~SrcInputListValidator() override {}

    wxObject* Clone() const override { return new SrcInputListValidator(*this); }
    bool TransferToWindow() override
    {
        wxListCtrl* list = SrcValidatorListControl(*this);
        if (!list || !m_configuration)
            return false;
        std::vector<wxArrayString> rows = SrcInputListRows(*m_configuration);
        // Every change of a setting transfers to the window; rows that read as before are left.
        if (list == m_filled && list->GetColumnCount() > 0 && (size_t)list->GetItemCount() == rows.size() &&
            m_shown.size() == rows.size())
            SrcUpdateInputListTexts(*list, m_shown, rows);
        else
            SrcFillInputList(*list, SrcInputListHeadings<T>(), rows);
        m_filled = list;
        m_shown.swap(rows);
        return true;
    }
    // The list is only shown; inputs change through the editor's commands.
    bool TransferFromWindow() override { return true; }

private:
    SrcConfigurationBase<T>* m_configuration;
    const wxListCtrl* m_filled = nullptr; // the list m_shown was last written into
    std::vector<wxArrayString> m_shown;
};

// The instances the editors use, compiled once in the library.
extern template class SrcInputListValidator<SrcInputFileInfoPcm>;
extern template class SrcInputListValidator<SrcInputFileInfoDsd>;
