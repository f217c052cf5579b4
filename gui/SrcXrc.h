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
        T* control = parent ? wxDynamicCast(parent->FindWindow(wxXmlResource::GetXRCID(id)), T) : nullptr;
        if (!control)
            LogMissingControl(id, resource, wxCLASSINFO(T)->GetClassName());
        return control;
    }

    // The menu item with XRC id id in bar.
    static wxMenuItem* FindMenuItem(wxMenuBar* bar, const char* id, const wxString& resource);

    static void LogMissingResource(const wxString& name);
    static void LogMissingControl(const char* id, const wxString& resource, const wxString& className);
};
