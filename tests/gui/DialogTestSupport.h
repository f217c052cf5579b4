#pragma once
// Driving the dialogs as a user would: real pointer moves, clicks and keys through the toolkit's
// simulator, a modal loop run for real with the test's actions inside it, resources loaded from
// the build's data folder and a settings store of the test's own.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/uiaction.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "ConversionTestSupport.h"
#include "GuiTestSupport.h"
#include "SrcFileChooser.h"
#include "SrcPreferences.h"

namespace dialogtest
{

inline std::string ResourcePath(const char* file)
{
    return std::string(KORVANE_DATA_DIR) + "/xrc/" + file;
}

// Loads one resource file of the build (once per process), with every handler.
inline bool LoadResource(const char* file)
{
    static bool handlers = false;
    if (!handlers)
    {
        wxXmlResource::Get()->InitAllHandlers();
        handlers = true;
    }
    const wxString path = ResourcePath(file);
    wxXmlResource::Get()->Unload(path);
    return wxXmlResource::Get()->Load(path);
}

inline void UnloadResource(const char* file)
{
    wxXmlResource::Get()->Unload(ResourcePath(file));
}

// A settings store with nothing in it.
inline void EmptySettings()
{
    convtest::UseTestHome();
    SrcPreferences& store = ThePreferences();
    store.DeleteAll();
    store.Flush();
}

template <class T>
T* Find(wxWindow* parent, const char* id)
{
    return dynamic_cast<T*>(parent->FindWindow(XRCID(id)));
}

inline wxPoint Centre(wxWindow* w)
{
    const wxRect r = w->GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// Moves the pointer onto the window and waits until the toolkit has seen it there.
inline void PointAt(const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    guitest::WaitFor([&] { return wxGetMousePosition() == at; }, 5000);
    guitest::Pump();
}

// A left click in the middle of the window; then the toolkit handles what the click caused.
inline void Click(wxWindow* w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->IsEnabled()) << "a user cannot click a disabled control";
    PointAt(Centre(w));
    wxUIActionSimulator sim;
    sim.MouseClick();
    for (int i = 0; i < 10; ++i)
        guitest::Pump();
}

// Gives the window the keyboard (the pointer on its top-level window, the focus on it) and types.
inline void Keys(wxWindow* w, const std::function<void(wxUIActionSimulator&)>& type)
{
    wxWindow* top = wxGetTopLevelParent(w);
    PointAt(Centre(top));
    w->SetFocus();
    guitest::WaitFor([&] { return wxWindow::FindFocus() == w; }, 5000);
    wxUIActionSimulator sim;
    type(sim);
    for (int i = 0; i < 10; ++i)
        guitest::Pump();
}

// Types text into a text control, replacing what it holds.
inline void TypeInto(wxWindow* w, const char* text)
{
    Keys(w, [&](wxUIActionSimulator& sim) {
        sim.Char('A', wxMOD_CONTROL);
        sim.Char(WXK_DELETE);
        sim.Text(text);
    });
}

// Answers the program's file dialogs, as long as it lives, with the answers given in order, and
// records how each was asked.
class FakeChooser
{
public:
    struct Call
    {
        wxString title, folder, wildcard;
        long style;
    };
    FakeChooser()
    {
        SrcSetFileChooser([this](wxWindow*, const wxString& title, const wxString& folder, const wxString&,
                                 const wxString& wildcard, long style) {
            calls.push_back({title, folder, wildcard, style});
            SrcFileChoice choice;
            choice.result = wxID_CANCEL;
            if (answers.empty())
                ADD_FAILURE() << "a file dialog \"" << title << "\" that the test did not expect";
            else
            {
                choice = answers.front();
                answers.pop_front();
            }
            return choice;
        });
    }
    ~FakeChooser() { SrcSetFileChooser(SrcFileChooser()); }
    FakeChooser(const FakeChooser&) = delete;
    FakeChooser& operator=(const FakeChooser&) = delete;

    void Answer(const wxString& path, int result = wxID_OK)
    {
        SrcFileChoice choice;
        choice.result = result;
        choice.path = path;
        answers.push_back(choice);
    }
    std::vector<Call> calls;

private:
    std::deque<SrcFileChoice> answers;
};

// Shows the dialog modally and runs drive inside its modal loop once it is on the screen. drive
// must end the loop the way a user would; if it does not, the loop is ended with wxID_ABORT and
// the test fails, instead of hanging.
inline int RunModal(wxDialog* dialog, const std::function<void()>& drive)
{
    dialog->CallAfter([dialog, drive] {
        guitest::Settle(dialog);
        drive();
        guitest::WaitFor([dialog] { return !dialog->IsModal(); }, 10000);
        if (dialog->IsModal())
        {
            ADD_FAILURE() << "the dialog is still open after the test's actions";
            dialog->EndModal(wxID_ABORT);
        }
    });
    return dialog->ShowModal();
}

}  // namespace dialogtest
