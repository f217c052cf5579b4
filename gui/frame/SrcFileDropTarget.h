#pragma once
#include <wx/dnd.h>

class SrcMainFrame;

// Files dropped on the main frame go to SrcMainFrame::OnDropFiles. The drop is always reported
// as accepted, also when the frame refuses it with a note of its own.
class SrcFileDropTarget : public wxFileDropTarget
{
public:
    explicit SrcFileDropTarget(SrcMainFrame* target) : m_frame(target) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    SrcMainFrame* m_frame;
};
