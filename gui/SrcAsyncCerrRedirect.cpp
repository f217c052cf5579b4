#include "SrcAsyncCerrRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCerrRedirect::WriteLine(const wxString& line)
{
    SrcAsyncStreamRedirect::WriteLine(line);
    if (!textCtrl)
        return;
    const wxTextAttr kept = textCtrl->GetDefaultStyle();
    // Only the colour: background and font stay as they are.
    textCtrl->SetDefaultStyle(wxTextAttr(ErrorColour()));
    textCtrl->AppendText("[error] " + line);
    textCtrl->SetDefaultStyle(kept);
    textCtrl->SetInsertionPointEnd();
}
