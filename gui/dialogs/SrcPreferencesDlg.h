#pragma once
#include <wx/clrpicker.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include "SrcConversionMode.h"

// The modal dialog of the Preferences command, laid out by the resource "Preferences". It edits
// the settings store: the block size of each mode and the facility code are stored on OK;
// templates and log colours are stored the moment they change, and Cancel keeps them. Block sizes
// show what a conversion really uses, so OK on an untouched dialog changes no block size's effect.
// A colour change is applied at once to the log window's text control (XRC id ID_TEXTCTRL_LOG).
// The close box and Escape act as Cancel. GUI thread only.
class SrcPreferencesDlg : public wxDialog
{
public:
    explicit SrcPreferencesDlg(wxWindow* parent);
    ~SrcPreferencesDlg() override;

    // False when the resource or one of its controls is missing (each is logged).
    bool IsLoaded() const { return m_loaded; }
    // A dialog that did not load shows an error box instead, and ends with wxID_CANCEL.
    int ShowModal() override;

    // The block size a slider starts at: what a conversion of the mode ("P2P", "P2D", "D2P")
    // takes from the settings now.
    static int ShownBlockSize(const wxString& module);

    // The toolkit's name for the colour when it has one, else "rgb(r, g, b)".
    static wxString ColourText(const wxColour& colour);

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnSetTemplateP2P(wxCommandEvent& event);
    void OnSetTemplateP2D(wxCommandEvent& event);
    void OnSetTemplateD2P(wxCommandEvent& event);
    void OnDeleteTemplateP2P(wxCommandEvent& event);
    void OnDeleteTemplateP2D(wxCommandEvent& event);
    void OnDeleteTemplateD2P(wxCommandEvent& event);
    void OnBufferSizeScroll(wxScrollEvent& event);
    void OnBufferSizeChange(wxCommandEvent& event);
    void OnBackgroundColour(wxColourPickerEvent& event);
    void OnTextColour(wxColourPickerEvent& event);

    void SetTemplate(SrcConversionMode mode);
    void DeleteTemplate(SrcConversionMode mode);
    void ShowBufferSize(int sliderId);
    void StoreColour(const wxString& key, const wxColour& colour, bool background);
    void Leave(int result);
    wxTextCtrl* TemplateCtrl(SrcConversionMode mode) const;
    wxSlider* BufferSlider(SrcConversionMode mode) const;
    wxStaticText* BufferLabel(SrcConversionMode mode) const;

    wxTextCtrl* m_templateCtrlP2P = nullptr;
    wxTextCtrl* m_templateCtrlP2D = nullptr;
    wxTextCtrl* m_templateCtrlD2P = nullptr;
    wxSlider* m_bufferSliderP2P = nullptr;
    wxStaticText* m_bufferLabelP2P = nullptr;
    wxSlider* m_bufferSliderP2D = nullptr;
    wxStaticText* m_bufferLabelP2D = nullptr;
    wxSlider* m_bufferSliderD2P = nullptr;
    wxStaticText* m_bufferLabelD2P = nullptr;
    bool m_loaded = false;

    wxDECLARE_EVENT_TABLE();
};

// The template stored under key (/Settings/TemplateP2P and so on), or an empty text: when the key
// is missing or empty, or, after emptying the key and logging the error, when the file does not
// load as a configuration of the mode.
wxString SrcCheckedTemplatePathP2P(const wxString& key);
wxString SrcCheckedTemplatePathP2D(const wxString& key);
wxString SrcCheckedTemplatePathD2P(const wxString& key);
