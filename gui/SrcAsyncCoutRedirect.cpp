/*
 * Passes a finished line to the log file before the text control, which may be null.
 */
#include "SrcAsyncCoutRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCoutRedirect::WriteLine(const wxString& line)
{
    SrcAsyncStreamRedirect::WriteLine(line);
    if (!m_textCtrl)
        return;
    m_textCtrl->AppendText(line);
    m_textCtrl->SetInsertionPointEnd();
}
