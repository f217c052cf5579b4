/*
 * Passes dropped files to the frame; a null frame ignores them.
 */
#include "SrcFileDropTarget.h"

#include "SrcMainFrame.h"

bool SrcFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    if (frame)
        frame->OnDropFiles(files);
    return true;
}
