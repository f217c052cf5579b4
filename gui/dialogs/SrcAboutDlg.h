#pragma once
#include <wx/dialog.h>
#include <wx/string.h>

#include "SrcVersion.h"

// The about box, laid out by the resource "About"; the program fills in only the label of
// ID_TEXT_VERSION (optional in the resource). Its buttons close it through their standard ids.
// Built on the stack by the main frame, shown modally and then let go.
class SrcAboutDlg : public wxDialog
{
public:
    // versionText: the version text of the start banners ("01.61-27").
    explicit SrcAboutDlg(wxWindow* parent, const wxString& versionText = SrcVersionText());
    ~SrcAboutDlg() override;

    // False when the resource did not load; the dialog then has no window.
    bool IsLoaded() const { return m_loaded; }
    // A dialog that did not load shows an error box instead, and ends with wxID_CANCEL.
    int ShowModal() override;

    // The version label: the version text, a blank, the build date and time in parentheses.
    static wxString VersionLabel(const wxString& versionText, const wxString& buildStamp);
    // The build stamp of the start banners: the compiler's date text, a comma and a blank, its time text.
    static wxString BuildStamp();

private:
    bool m_loaded = false;
};
