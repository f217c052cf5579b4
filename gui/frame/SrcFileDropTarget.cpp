/*
 * Passes dropped files on to the main frame, if there is one.
 */
#include "SrcFileDropTarget.h"

#include "SrcMainFrame.h"

bool SrcFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (m_frame)
        m_frame->OnDropFiles(files);
    return true;
}
