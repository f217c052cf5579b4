/*
 * Fills a three-column list control with one row per non-null batch entry. Data flows only from
 * the batch to the control: validation and the transfer back report success without touching
 * either.
 */
#include "SrcValidatorConfigurationList.h"

#include "SrcValidatorControls.h"

wxArrayString ConfigurationListRow(const SrcConfiguration& configuration)
{
    const wxFileName& file = configuration.m_fileName;
    wxArrayString row;
    // GetName leaves out the extension, so /a/b.cfg gives the name b and the location /a.
    row.Add(file.GetName());
    row.Add(configuration.GetModuleName());
    row.Add(file.GetPath(wxPATH_GET_VOLUME));
    return row;
}

SrcValidatorConfigurationList::SrcValidatorConfigurationList(SrcConfigurationSuperBatch* superBatch) : batch(superBatch)
{
}

SrcValidatorConfigurationList::~SrcValidatorConfigurationList() {}

wxObject* SrcValidatorConfigurationList::Clone() const
{
    return new SrcValidatorConfigurationList(*this);
}

bool SrcValidatorConfigurationList::Validate(wxWindow*)
{
    return true;
}

bool SrcValidatorConfigurationList::TransferToWindow()
{
    wxListCtrl* list = ValidatorListControl(*this);
    if (!list || !batch)
        return false;
    // ClearAll removes the columns as well as the rows, so the headings have to be inserted again
    // on every transfer.
    list->ClearAll();
    const char* const headings[] = {"Configuration", "Type", "Location"};
    for (long c = 0; c < 3; ++c)
        list->InsertColumn(c, headings[c]);
    for (size_t i = 0; i < batch->GetCount(); ++i)
    {
        const SrcConfiguration* entry = batch->GetEntry(i);
        if (!entry)
            continue;
        const wxArrayString row = ConfigurationListRow(*entry);
        const long item = list->InsertItem((long)i, row[0]);
        if (item < 0)
            continue;
        // Skipped entries can make the row differ from i. The later calls therefore use the
        // returned row, while the item data keeps the batch index.
        list->SetItemData(item, (long)i);
        list->SetItem(item, 1, row[1]);
        list->SetItem(item, 2, row[2]);
    }
    for (int c = 0; c < 3; ++c)
        list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    return true;
}

bool SrcValidatorConfigurationList::TransferFromWindow()
{
    return true;
}
