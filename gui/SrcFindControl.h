#pragma once
#include <wx/string.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

// Logs that a resource lacks the control with the XRC id (or holds it as another class).
void SrcLogMissingControl(const wxString& id, const wxString& resource);

// The control with the XRC id below window (window included), of class T; null, after
// SrcLogMissingControl, when there is none of that class.
template <class T>
T* SrcFindControl(wxWindow* window, const char* id, const wxString& resource)
{
    T* control = window ? dynamic_cast<T*>(window->FindWindow(XRCID(id))) : nullptr;
    if (!control)
        SrcLogMissingControl(id, resource);
    return control;
}
