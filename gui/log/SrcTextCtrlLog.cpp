#include "SrcTextCtrlLog.h"

#include <wx/datetime.h>

#include "SrcUserDataDir.h"

wxIMPLEMENT_DYNAMIC_CLASS(SrcTextCtrlLog, wxTextCtrl);

SrcTextCtrlLog::SrcTextCtrlLog()
{
    const wxString folder = SrcUserDataDir();
    const wxString created = wxDateTime::Now().Format();
    m_coutRedirect.Redirect(0);
    m_coutRedirect.m_textCtrl = this;
    m_coutRedirect.OpenLogFile(folder + "/cout.log", "== Cout redirect log file. Created " + created + " ==");
    m_cerrRedirect.Redirect(1);
    m_cerrRedirect.m_textCtrl = this;
    m_cerrRedirect.OpenLogFile(folder + "/cerr.log", "== Cerr redirect log file. Created " + created + " ==");
    // One control, so both streams' lines are shown together in the order they were written.
    m_coutRedirect.m_partner = &m_cerrRedirect;
    m_cerrRedirect.m_partner = &m_coutRedirect;
    Bind(wxEVT_IDLE, &SrcTextCtrlLog::OnIdle, this);
}

void SrcTextCtrlLog::OnIdle(wxIdleEvent& event)
{
    // A pass at a time, so the window answers between the passes of a burst.
    if (m_coutRedirect.ShowWaiting())
        event.RequestMore();
    event.Skip();
}
