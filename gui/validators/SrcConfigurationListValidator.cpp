/*
 * Shows the entries of a super batch as list rows, each built by SrcConfigurationListRow and
 * placed under three columns. TransferToWindow rebuilds the whole list from the batch, while
 * Validate and TransferFromWindow change nothing, so data flows only towards the window.
 */
#include "SrcConfigurationListValidator.h"

#include "SrcValidatorControls.h"

wxArrayString SrcConfigurationListRow(const SrcConfiguration& configuration)
{
    const wxFileName& file = configuration.GetFileName();
    wxArrayString row;
    row.Add(file.GetName());
    row.Add(configuration.GetModuleName());
    row.Add(file.GetPath(wxPATH_GET_VOLUME));
    return row;
}

SrcConfigurationListValidator::SrcConfigurationListValidator(SrcConfigurationSuperBatch* superBatch)
    : m_batch(superBatch)
{
}

SrcConfigurationListValidator::~SrcConfigurationListValidator() {}

wxObject* SrcConfigurationListValidator::Clone() const
{
    return new SrcConfigurationListValidator(*this);
}

bool SrcConfigurationListValidator::Validate(wxWindow*)
{
    return true;
}

bool SrcConfigurationListValidator::TransferToWindow()
{
    wxListCtrl* list = SrcValidatorListControl(*this);
    if (!list || !m_batch)
        return false;
    // ClearAll drops the columns too; without it each transfer would add three more.
    list->ClearAll();
    const char* const headings[] = {"Configuration", "Type", "Location"};
    for (long c = 0; c < 3; ++c)
        list->InsertColumn(c, headings[c]);
    for (size_t i = 0; i < m_batch->GetCount(); ++i)
    {
        const SrcConfiguration* entry = m_batch->GetEntry(i);
        if (!entry)
            continue;
        const wxArrayString row = SrcConfigurationListRow(*entry);
        const long item = list->InsertItem((long)i, row[0]);
        if (item < 0)
            continue;
        // The item data keeps the entry's index i, while the cells go to the item index that
        // InsertItem returned; the two can differ once a null entry was skipped.
        list->SetItemData(item, (long)i);
        list->SetItem(item, 1, row[1]);
        list->SetItem(item, 2, row[2]);
    }
    for (int c = 0; c < 3; ++c)
        list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    return true;
}

bool SrcConfigurationListValidator::TransferFromWindow()
{
    return true;
}
