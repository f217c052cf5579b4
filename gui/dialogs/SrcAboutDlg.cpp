/*
 * Builds the dialog in two steps: the constructor loads the layout into this object and records
 * the outcome, and ShowModal reads that record before it touches the window. Text is filled in
 * between, only after a successful load.
 */
#include "SrcAboutDlg.h"

#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "SrcXrc.h"

SrcAboutDlg::SrcAboutDlg(wxWindow* parent, const wxString& versionText)
{
    m_loaded = SrcXrc::LoadDialog(this, parent, "About");
    if (!m_loaded)
        return;
    // The version label is optional: without it the resource's own texts stand alone.
    if (wxWindow* version = FindWindow(XRCID("ID_TEXT_VERSION")))
        version->SetLabel(VersionLabel(versionText, BuildStamp()));
    // Must follow SetLabel: the best size is worked out from the texts present now.
    SetInitialSize(wxDefaultSize);
}

SrcAboutDlg::~SrcAboutDlg() {}

int SrcAboutDlg::ShowModal()
{
    if (!m_loaded)
    {
        wxMessageBox("The about box could not be shown: its resource \"About\" is missing.", "Error",
                     wxOK | wxICON_ERROR, GetParent());
        return wxID_CANCEL;
    }
    return wxDialog::ShowModal();
}

wxString SrcAboutDlg::VersionLabel(const wxString& versionText, const wxString& buildStamp)
{
    return versionText + " (" + buildStamp + ")";
}

wxString SrcAboutDlg::BuildStamp()
{
    return SrcBuildStamp();
}
