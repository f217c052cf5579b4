#pragma once
// Window tests of the editors: a modal editor run as the program runs it, with a person's clicks,
// keys and typing inside its modal loop; message boxes answered and recorded; file choosers
// answered by the test.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "GuiTestResources.h"
#include "GuiTestSupport.h"
#include "SrcFileChooser.h"
#include "ValidatorTestSupport.h"

namespace edtest
{

// While it lives, a toolkit assertion fails the test instead of stopping it in a box that
// nobody answers.
class AssertsFail
{
public:
    AssertsFail()
        : previous(wxSetAssertHandler(
              [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
                  ADD_FAILURE() << "assertion " << cond << " (" << msg << ") in " << func << " at " << file << ":"
                                << line;
              }))
    {
    }
    ~AssertsFail() { wxSetAssertHandler(previous); }

private:
    wxAssertHandler_t previous;
};

// One message box as it came up.
struct Box
{
    wxString caption;
    wxString message;
};

// Answers every message box (from answers, in order; OK once they run out) and records it; any
// other modal dialog is shown for real and remembered while it is open.
class DialogHook : public wxModalDialogHook
{
public:
    DialogHook() { Register(); }

    std::deque<int> answers;
    std::vector<Box> boxes;
    wxDialog* shown = nullptr;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (wxMessageDialog* box = dynamic_cast<wxMessageDialog*>(dialog))
        {
            boxes.push_back({box->GetCaption(), box->GetMessage()});
            if (answers.empty())
                return wxID_OK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        shown = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == shown)
            shown = nullptr;
    }
};

// Puts a chooser of the test in place of the file dialogs while it lives.
class Choosers
{
public:
    Choosers() : files(SrcFileChooser::Files()), folder(SrcFileChooser::Folder())
    {
        SrcFileChooser::Files() = [this](wxWindow*, const wxString& message, const wxString& start,
                                         const wxString& wildcard, wxArrayString* paths, wxString* folderOut)
        {
            ++fileCalls;
            lastMessage = message;
            lastStart = start;
            lastWildcard = wildcard;
            if (!answerFiles)
                return false;
            *paths = chosenFiles;
            *folderOut = chosenFilesFolder;
            return true;
        };
        SrcFileChooser::Folder() = [this](wxWindow*, const wxString& message, const wxString& start, wxString* path)
        {
            ++folderCalls;
            lastMessage = message;
            lastStart = start;
            if (chosenFolder.empty())
                return false;
            *path = chosenFolder;
            return true;
        };
    }
    ~Choosers()
    {
        SrcFileChooser::Files() = files;
        SrcFileChooser::Folder() = folder;
    }

    bool answerFiles = true;
    wxArrayString chosenFiles;
    wxString chosenFilesFolder;
    wxString chosenFolder; // empty: the folder dialog is cancelled
    int fileCalls = 0;
    int folderCalls = 0;
    wxString lastMessage, lastStart, lastWildcard;

private:
    SrcFileChooser::FilesChooser files;
    SrcFileChooser::FolderChooser folder;
};

// Calls run, which shows a modal dialog of type D and returns when it ends, and meanwhile, once
// that dialog is on the screen, runs script on it inside its modal loop. A script that leaves the
// dialog open (a failed step) has it cancelled, so a test never hangs. True when script ran.
template <class D>
bool WithModal(DialogHook& hook, const std::function<void()>& run, const std::function<void(D&)>& script)
{
    bool ran = false;
    wxTheApp->CallAfter(
        [&]
        {
            guitest::WaitFor([&] { return hook.shown && hook.shown->IsShownOnScreen(); }, 20000);
            D* dialog = dynamic_cast<D*>(hook.shown);
            if (!dialog)
            {
                if (hook.shown)
                    hook.shown->EndModal(wxID_CANCEL);
                return;
            }
            guitest::Settle(dialog);
            script(*dialog);
            ran = true;
            if (hook.shown == dialog && dialog->IsModal())
            {
                ADD_FAILURE() << "the dialog was still open after the script";
                dialog->EndModal(wxID_CANCEL);
            }
        });
    run();
    return ran;
}

using guitest::Centre;
using guitest::Click;

// Clicks the box of a check box and waits until its value has changed.
inline bool ClickCheck(wxCheckBox* box)
{
    const bool before = box->GetValue();
    return Click(
        box, [&] { return box->GetValue() != before; }, guitest::ClickAt::Mark);
}

// Clicks row (Ctrl held: added to the selection) and waits until it is selected.
inline bool ClickRow(wxListCtrl* list, long row, bool add)
{
    wxRect r;
    if (!list->GetItemRect(row, r))
        return false;
    const wxPoint at = list->ClientToScreen(wxPoint(r.x + 30, r.y + r.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(at.x, at.y);
    guitest::Pump();
    if (add)
        sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    if (add)
        sim.KeyUp(WXK_CONTROL);
    return guitest::WaitFor([&] { return list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }, 10000);
}

// Types text into a text control or combo box and presses Enter; done() tells that the editor took it.
inline bool TypeAndEnter(wxWindow* control, const wxString& text, const std::function<bool()>& done)
{
    if (!guitest::TypeInto(control, text))
        return false;
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    return guitest::WaitFor(done, 10000);
}

template <class C> C* Control(wxWindow* dialog, const char* id)
{
    return dynamic_cast<C*>(dialog->FindWindow(wxXmlResource::GetXRCID(id)));
}

inline wxButton* OkButton(wxWindow* dialog)
{
    return dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
}

inline wxString Path(const std::string& path)
{
    return wxString::FromUTF8(path.c_str());
}

// The column texts of every row of a list.
inline std::vector<std::vector<std::string>> Rows(wxListCtrl* list)
{
    std::vector<std::vector<std::string>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        std::vector<std::string> texts;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            texts.push_back(list->GetItemText(row, c).ToStdString());
        rows.push_back(texts);
    }
    return rows;
}

} // namespace edtest
