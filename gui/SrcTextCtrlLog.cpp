/*
 * Sets up two stream redirections that share this text control, each with its own log file.
 */
#include "SrcTextCtrlLog.h"

#include <wx/datetime.h>

#include "SrcUserDataDir.h"

wxIMPLEMENT_DYNAMIC_CLASS(SrcTextCtrlLog, wxTextCtrl);

SrcTextCtrlLog::SrcTextCtrlLog()
{
    const wxString folder = SrcUserDataDir();
    // Taken once, so both headers carry the same time.
    const wxString created = wxDateTime::Now().Format();
    coutRedirect.Redirect(0);
    coutRedirect.textCtrl = this;
    coutRedirect.OpenLogFile(folder + "/cout.log", "== Cout redirect log file. Created " + created + " ==");
    cerrRedirect.Redirect(1);
    cerrRedirect.textCtrl = this;
    cerrRedirect.OpenLogFile(folder + "/cerr.log", "== Cerr redirect log file. Created " + created + " ==");
}
