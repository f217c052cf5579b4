#include "SrcAsyncCoutRedirect.h"

#include <wx/textctrl.h>

void SrcAsyncCoutRedirect::WriteLine(const wxString& line)
{
    SrcAsyncStreamRedirect::WriteLine(line);
    if (!textCtrl)
        return;
    textCtrl->AppendText(line);
    textCtrl->SetInsertionPointEnd();
}
