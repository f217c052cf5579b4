/*
 * Joins a batch of lines and appends it to the control in one call.
 */
#include "SrcAsyncCoutRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCoutRedirect::ShowLines(const std::vector<Line>& lines)
{
    if (!m_textCtrl)
        return;
    wxString text;
    for (const Line& line : lines)
        text += line.text;
    m_textCtrl->AppendText(text);
}
