#include "SrcAsyncCerrRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCerrRedirect::WriteLine(const wxString& line)
{
    SrcAsyncStreamRedirect::WriteLine(line);
    if (!m_textCtrl)
        return;
    const wxTextAttr kept = m_textCtrl->GetDefaultStyle();
    // Only the colour: background and font stay as they are.
    m_textCtrl->SetDefaultStyle(wxTextAttr(ErrorColour()));
    m_textCtrl->AppendText("[error] " + line);
    m_textCtrl->SetDefaultStyle(kept);
    m_textCtrl->SetInsertionPointEnd();
}
