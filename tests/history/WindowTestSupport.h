#pragma once
// The history window's resources, real wheel notches, and services that record their use.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "GuiTestSupport.h"
#include "SrcModHistoryWindowServices.h"

namespace histtest
{
inline wxString XrcFile(const char* name)
{
    return wxString(KORVANE_DATA_DIR) + "/xrc/" + name;
}

// The two resource files of the history window, loaded once as start-up loads them.
inline void LoadHistoryResources()
{
    static bool loaded = false;
    if (loaded)
        return;
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(XrcFile("history.xrc")));
    ASSERT_TRUE(wxXmlResource::Get()->Load(XrcFile("findmax.xrc")));
    loaded = true;
}

// Takes one resource file away for the scope, as a broken installation would.
class WithoutResource
{
public:
    explicit WithoutResource(const char* name) : m_file(XrcFile(name))
    {
        LoadHistoryResources();
        EXPECT_TRUE(wxXmlResource::Get()->Unload(m_file));
    }
    ~WithoutResource() { EXPECT_TRUE(wxXmlResource::Get()->Load(m_file)); }

private:
    wxString m_file;
};

// One notch of a real wheel: X buttons 4 (away from the user) and 5 through the XTEST
// extension, which the toolkit's simulator has no call for. The libraries are loaded already.
inline bool WheelNotch(bool up)
{
    typedef void* (*DisplayFn)();
    typedef int (*FakeButtonFn)(void*, unsigned, int, unsigned long);
    typedef int (*FlushFn)(void*);
    static const DisplayFn display = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    static const FakeButtonFn fake = reinterpret_cast<FakeButtonFn>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    static const FlushFn flush = reinterpret_cast<FlushFn>(dlsym(RTLD_DEFAULT, "XFlush"));
    if (!display || !fake || !flush)
        return false;
    void* d = display();
    if (!d)
        return false;
    const unsigned button = up ? 4 : 5;
    fake(d, button, 1, 0);
    fake(d, button, 0, 0);
    flush(d);
    return true;
}

// Window places as the program keeps them, recorded instead of stored.
struct RecordedPlaces
{
    std::vector<std::string> restored, saved;
    SrcModHistoryWindowServices Services()
    {
        SrcModHistoryWindowServices s;
        s.restorePosition = [this](wxWindow*, const wxString& name, bool withSize)
        { restored.push_back(std::string(name.utf8_str()) + (withSize ? " with size" : "")); };
        s.savePosition = [this](wxWindow*, const wxString& name) { saved.push_back(std::string(name.utf8_str())); };
        return s;
    }
};
} // namespace histtest
