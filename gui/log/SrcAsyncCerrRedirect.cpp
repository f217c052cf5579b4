#include "SrcAsyncCerrRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCerrRedirect::ShowLines(const std::vector<Line>& lines)
{
    if (!m_textCtrl)
        return;
    wxString text;
    for (const Line& line : lines)
        text << "[error] " << line.text;
    const wxTextAttr kept = m_textCtrl->GetDefaultStyle();
    // Only the colour: background and font stay as they are.
    m_textCtrl->SetDefaultStyle(wxTextAttr(ErrorColour()));
    m_textCtrl->AppendText(text);
    m_textCtrl->SetDefaultStyle(kept);
}
