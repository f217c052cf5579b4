#pragma once
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

class wxDialog;
class wxPanel;

// Resources loaded by name and controls found by XRC id, every one checked: a missing one is
// logged as an error ("... Please check your installation.") and gives null, never a pointer to
// a window that is not there. The toolkit's own complaints are kept quiet (they would pop up
// boxes of their own). GUI thread only.
class SrcXrc
{
public:
    static wxPanel* LoadPanel(wxWindow* parent, const wxString& name);
    static wxMenuBar* LoadMenuBar(wxWindow* parent, const wxString& name);
    static bool LoadDialog(wxDialog* dialog, wxWindow* parent, const wxString& name);

    // The window with XRC id id below parent, when it is a T; resource names the resource in the
    // log line.
    template <class T> static T* Find(wxWindow* parent, const char* id, const wxString& resource)
    {
        // dynamic_cast: the toolkit's cast macro converts before it checks.
        T* control = parent ? dynamic_cast<T*>(parent->FindWindow(wxXmlResource::GetXRCID(id))) : nullptr;
        if (!control)
            LogMissingControl(id, resource, wxCLASSINFO(T)->GetClassName());
        return control;
    }

    static void LogMissingResource(const wxString& name);
    static void LogMissingControl(const char* id, const wxString& resource, const wxString& className);
};
