/*
 * Shows the maxima of each channel in a report list. The constructor loads the dialog from its
 * resource, finds the list and passes the dialog to the panel's ShowMaxima; Refresh makes the same
 * request again. SetMaxima rebuilds the list from the three arrays it is given. When loading fails
 * m_list stays null, and both SetMaxima and the destructor test for that first.
 */
#include "SrcModHistoryFindMaxDlg.h"

#include <wx/xrc/xmlres.h>

#include "SrcLogMessage.h"
#include "SrcModHistoryPanel.h"
#include "SrcModHistoryWindowServices.h"

wxBEGIN_EVENT_TABLE(SrcModHistoryFindMaxDlg, wxDialog) EVT_BUTTON(wxID_OK, SrcModHistoryFindMaxDlg::OnExit)
    EVT_BUTTON(wxID_CANCEL, SrcModHistoryFindMaxDlg::OnExit)
        EVT_BUTTON(XRCID("ID_BUTTON_OK"), SrcModHistoryFindMaxDlg::OnExit)
            EVT_BUTTON(XRCID("ID_BUTTON_CANCEL"), SrcModHistoryFindMaxDlg::OnExit)
                EVT_BUTTON(XRCID("ID_BUTTON_EXIT"), SrcModHistoryFindMaxDlg::OnExit)
                    EVT_BUTTON(XRCID("ID_BUTTON_REFRESH"), SrcModHistoryFindMaxDlg::OnRefresh) wxEND_EVENT_TABLE()

                        namespace
{
    const char* const kResource = "SrcModLevFindMaxDlg";
    const char* const kPlace = "mlh-find-max";
} // namespace

SrcModHistoryFindMaxDlg::SrcModHistoryFindMaxDlg(wxWindow* parent, SrcModHistoryPanel* panel)
    : m_list(nullptr), m_panel(panel)
{
    // Looked up first: the loader's own report of a missing resource is a box of its own.
    wxXmlResource* resources = wxXmlResource::Get();
    if (!resources->GetResourceNode(kResource) || !resources->LoadDialog(this, parent, kResource))
    {
        SrcLogMessage(wxString("The resource \"") + kResource + "\" of the maxima dialog is missing.", SRC_LOG_ERROR);
        return;
    }
    // The cast gives null for a missing control and for one of another kind alike, so both end in
    // the error below.
    m_list = dynamic_cast<wxListCtrl*>(FindWindow(XRCID("ID_LISTCTRL_MAX_INFO")));
    if (!m_list)
    {
        SrcLogMessage(wxString("The resource \"") + kResource + "\" has no list ID_LISTCTRL_MAX_INFO.", SRC_LOG_ERROR);
        return;
    }
    // The dialog has no Cancel button for Escape to press: Exit is the one.
    SetEscapeId(XRCID("ID_BUTTON_EXIT"));
    if (m_panel)
        m_panel->ShowMaxima(this);
    const SrcModHistoryWindowServices& services = SrcModHistoryWindowServices::Installed();
    // The position services are optional: an empty one is skipped, and the dialog then stays where
    // it was created.
    if (services.restorePosition)
        services.restorePosition(this, kPlace, true);
}

SrcModHistoryFindMaxDlg::~SrcModHistoryFindMaxDlg()
{
    const SrcModHistoryWindowServices& services = SrcModHistoryWindowServices::Installed();
    // A dialog that failed to load has no place worth keeping, so the stored one is not
    // overwritten.
    if (IsLoaded() && services.savePosition)
        services.savePosition(this, kPlace);
}

wxString SrcModHistoryFindMaxDlg::ColumnHeader(int column)
{
    static const char* const headers[COLUMNS] = {"Channel", "Modulation Level", "Input Level", "Resets"};
    return column >= 0 && column < COLUMNS ? headers[column] : "";
}

// Channel 0 is shown as 1, and a level of -3.14159 as "-3.142 [dB SACD]". A column out of range
// gives an empty text.
wxString SrcModHistoryFindMaxDlg::CellText(int column, int channel, float maxModulation, float maxInput,
                                           uint32_t maxResets)
{
    switch (column)
    {
    case 0: return wxString::Format("%i", channel + 1);
    case 1: return wxString::Format("%.3f [dB SACD]", maxModulation);
    case 2: return wxString::Format("%.3f [dB SACD]", maxInput);
    case 3: return wxString::Format("%u [#]", static_cast<unsigned>(maxResets));
    default: return "";
    }
}

void SrcModHistoryFindMaxDlg::SetMaxima(const float* maxModulation, const float* maxInput, const uint32_t* maxResets,
                                        int channels)
{
    if (!m_list)
        return;
    // Hidden while it is rebuilt, so the half-filled list is not seen.
    m_list->Hide();
    // ClearAll removes the columns as well as the rows, which is why the headers are inserted anew
    // each time.
    m_list->ClearAll();
    for (int column = 0; column < COLUMNS; ++column)
        m_list->InsertColumn(column, ColumnHeader(column));
    // If any of the arrays is null, the list keeps its headers and has no rows.
    if (maxModulation && maxInput && maxResets)
        for (int c = 0; c < channels; ++c)
        {
            // The first column's text goes in with the item itself, so the loop below starts at
            // column 1. It uses the row InsertItem returned, not c.
            const long row = m_list->InsertItem(c, CellText(0, c, maxModulation[c], maxInput[c], maxResets[c]));
            m_list->SetItemData(row, c);
            for (int column = 1; column < COLUMNS; ++column)
                m_list->SetItem(row, column, CellText(column, c, maxModulation[c], maxInput[c], maxResets[c]));
        }
    for (int column = 0; column < COLUMNS; ++column)
        m_list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    m_list->Show();
    m_list->Refresh();
}

void SrcModHistoryFindMaxDlg::OnExit(wxCommandEvent&)
{
    // EndModal is valid only while the dialog runs modally; shown any other way it is just hidden,
    // and the object lives on. The result is 0 whichever button was pressed.
    if (IsModal())
        EndModal(0);
    else
        Hide();
}

void SrcModHistoryFindMaxDlg::OnRefresh(wxCommandEvent&)
{
    if (m_panel)
        m_panel->ShowMaxima(this);
}
