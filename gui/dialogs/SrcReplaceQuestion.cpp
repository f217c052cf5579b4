/*
 * Wraps a blocking message box so that any answer other than Yes counts as no.
 */
#include "SrcReplaceQuestion.h"

#include <wx/msgdlg.h>

bool SrcConfirmReplace(wxWindow* parent, const wxString& path)
{
    return wxMessageBox("The file \"" + path + "\" already exists.\nWould you like to replace it?", "Warning",
                        wxYES_NO | wxICON_WARNING, parent) == wxYES;
}
