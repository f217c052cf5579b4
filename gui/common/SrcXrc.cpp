/*
 * Runs each toolkit load through one helper that silences the toolkit, tests the result and logs
 * the resource name on failure. The three loaders differ only in the call they pass in, and the
 * template Find in the header reports through the second log function.
 */
#include "SrcXrc.h"

#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/panel.h>

#include "SrcLogMessage.h"

namespace
{
// The toolkit's own complaint about a missing resource would pop up a box; ours is a log line.
template <class T, class Load> T* Checked(const wxString& name, Load load)
{
    T* loaded;
    {
        // Lives only in this inner block, so logging is back on before the failure is reported.
        wxLogNull quiet;
        loaded = load();
    }
    if (!loaded)
        SrcXrc::LogMissingResource(name);
    return loaded;
}
} // namespace

wxPanel* SrcXrc::LoadPanel(wxWindow* parent, const wxString& name)
{
    return Checked<wxPanel>(name, [&] { return wxXmlResource::Get()->LoadPanel(parent, name); });
}

wxMenuBar* SrcXrc::LoadMenuBar(wxWindow* parent, const wxString& name)
{
    return Checked<wxMenuBar>(name, [&] { return wxXmlResource::Get()->LoadMenuBar(parent, name); });
}

bool SrcXrc::LoadDialog(wxDialog* dialog, wxWindow* parent, const wxString& name)
{
    const auto load = [&]() -> wxDialog*
    {
        // A null dialog never reaches the toolkit and is reported like a missing resource.
        const bool loaded = dialog && wxXmlResource::Get()->LoadDialog(dialog, parent, name);
        return loaded ? dialog : nullptr;
    };
    return Checked<wxDialog>(name, load) != nullptr;
}

void SrcXrc::LogMissingResource(const wxString& name)
{
    SrcLogMessage("The resource \"" + name + "\" can not be loaded. Please check your installation.", SRC_LOG_ERROR);
}

void SrcXrc::LogMissingControl(const char* id, const wxString& resource, const wxString& className)
{
    SrcLogMessage("The resource \"" + resource + "\" has no " + className + " " + id +
                      ". Please check your installation.",
                  SRC_LOG_ERROR);
}
