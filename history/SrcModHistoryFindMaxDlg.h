#pragma once
#include <cstdint>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class SrcModHistoryPanel;

// The maxima dialog of the history window: per channel the highest modulation level, the
// highest modulator input level and the most modulator resets of one point over the whole
// history, in the report list ID_LISTCTRL_MAX_INFO of the resource "SrcModHistoryFindMaxDlg".
// Refresh searches the store again (it may run while a conversion appends); every other
// button and the close box end it. Its place is kept under "mlh-find-max". GUI thread.
class SrcModHistoryFindMaxDlg : public wxDialog
{
public:
    enum
    {
        COLUMNS = 4
    };

    // Builds the dialog from its resource and fills the list from the panel's store.
    SrcModHistoryFindMaxDlg(wxWindow* parent, SrcModHistoryPanel* panel);
    ~SrcModHistoryFindMaxDlg() override;

    // Whether the resource and its list were found (a missing one is logged); a dialog
    // that was not must not be shown.
    bool IsLoaded() const { return m_list != nullptr; }

    // Replaces the list's columns and rows: one row per channel, its item data the channel.
    void SetMaxima(const float* maxModulation, const float* maxInput, const uint32_t* maxResets, int channels);

    // The header of a column, and the text of a channel's cell in it: the channel counted
    // from 1, the two levels in dB SACD, the resets.
    static wxString ColumnHeader(int column);
    static wxString CellText(int column, int channel, float maxModulation, float maxInput, uint32_t maxResets);

    wxListCtrl* GetList() const { return m_list; }

private:
    void OnExit(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);

    wxListCtrl* m_list;
    SrcModHistoryPanel* m_panel;

    wxDECLARE_EVENT_TABLE();
};
