#pragma once
// Driving the dialogs as a user would: real pointer moves, clicks and keys through the toolkit's
// simulator, a modal loop run for real with the test's actions inside it, resources loaded from
// the build's data folder and a settings store of the test's own. A dialog the test does not
// expect fails the test and is cancelled, never left open waiting for a user who is not there.
// Include this before anything that includes wx/testing.h.
#include <gtest/gtest.h>

// wxTEST_DIALOG reports through the test, not through the toolkit's assertion box.
#define wxTEST_DIALOG_HOOK_CLASS dialogtest::ReportingModalHook

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "ConversionTestSupport.h"
#include "GuiTestResources.h"
#include "GuiTestSupport.h"
#include "SrcFileChooser.h"
#include "SrcPreferences.h"

namespace dialogtest
{

class ReportingModalHook : public wxTestingModalHook
{
public:
    ReportingModalHook(const char* file, int line, const char* func) : wxTestingModalHook(file, line, func) {}

protected:
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message; }
};

// While it lives, every modal dialog but allowed that no wxTEST_DIALOG answers fails the test and
// ends at once with wxID_CANCEL.
class UnexpectedDialogGuard : public wxModalDialogHook
{
public:
    explicit UnexpectedDialogGuard(wxDialog* expected) : allowed(expected) { Register(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dialog == allowed)
            return wxID_NONE;
        wxString what = dialog->GetTitle();
        if (wxMessageDialog* box = dynamic_cast<wxMessageDialog*>(dialog))
            what = box->GetMessage();
        ADD_FAILURE() << "an unexpected dialog: " << what;
        return wxID_CANCEL;
    }

private:
    wxDialog* allowed;
};

inline std::string ResourcePath(const char* file)
{
    return guitest::ResourceFile(file).ToStdString();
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
    SrcPreferences& store = SrcThePreferences();
    store.DeleteAll();
    store.Flush();
}

template <class T> T* Find(wxWindow* parent, const char* id)
{
    return dynamic_cast<T*>(parent->FindWindow(XRCID(id)));
}

using guitest::Centre;
using guitest::Click;
using guitest::PointAt;
using guitest::TypeInto;

// Gives the window the keyboard (the pointer on it, the focus on it) and types; keys never go to
// a window the test did not mean.
inline void Keys(wxWindow* w, const std::function<void(wxUIActionSimulator&)>& type)
{
    ASSERT_TRUE(w);
    PointAt(Centre(w));
    ASSERT_TRUE(guitest::FocusOn(w)) << "no focus: nothing typed";
    wxUIActionSimulator sim;
    type(sim);
    for (int i = 0; i < 10; ++i)
        guitest::Pump();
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
        SrcFileChooser::File() = [this](wxWindow*, const wxString& title, const wxString& folder, const wxString&,
                                        const wxString& wildcard, long style)
        {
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
        };
    }
    ~FakeChooser() { SrcFileChooser::File() = &SrcFileChooser::ShowOneFileDialog; }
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
    UnexpectedDialogGuard guard(dialog);
    dialog->CallAfter(
        [dialog, drive]
        {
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

} // namespace dialogtest
