#pragma once
// Window tests of the main frame: a fixture with its own settings, the frame as the window start
// builds it, the user's clicks and menu choices, what reaches the log window, and a conversion
// object that never runs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "ConversionTestSupport.h"
#include "GuiTestResources.h"
#include "GuiTestSupport.h"
#include "PcmFile.h"
#include "SrcConversionP2P.h"
#include "SrcFrameLog.h"
#include "SrcMainFrame.h"
#include "SrcPreferences.h"

namespace frametest
{
inline wxString Str(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}

// One second of stereo silence at 44.1 kHz.
inline std::string WriteWav(const std::string& path)
{
    EXPECT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, std::vector<double>(2 * 44100, 0.0)))
        << path;
    return path;
}

// Saves a configuration of mode T with the one input as path; true when both worked.
template <class T> bool SaveWithInput(const std::string& path, const std::string& input)
{
    T configuration;
    return configuration.AddInputFile(wxFileName(Str(input)), false) == 0 && configuration.SaveToFile(Str(path)) == 0;
}

// Everything the log window shows so far.
inline wxString LogText(SrcMainFrame* frame)
{
    wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, frame);
    wxTextCtrl* text =
        log ? dynamic_cast<wxTextCtrl*>(log->FindWindow(wxXmlResource::GetXRCID("ID_TEXTCTRL_LOG"))) : nullptr;
    return text ? text->GetValue() : wxString();
}

// Waits until the log window shows line (the lines reach it through the redirection's events).
inline bool LogShows(SrcMainFrame* frame, const wxString& line)
{
    return guitest::WaitFor([&] { return LogText(frame).Contains(line); });
}

inline wxMenuItem* Item(SrcMainFrame* frame, const char* id)
{
    return frame->LoadedMenuBar() ? frame->LoadedMenuBar()->FindItem(wxXmlResource::GetXRCID(id)) : nullptr;
}

// Chooses a menu command as a person does; a disabled item cannot be chosen (false).
inline bool Choose(SrcMainFrame* frame, int id)
{
    wxMenuItem* item = frame->LoadedMenuBar() ? frame->LoadedMenuBar()->FindItem(id) : nullptr;
    if (!item || !item->IsEnabled())
        return false;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->HandleWindowEvent(event);
    return true;
}

inline bool Choose(SrcMainFrame* frame, const char* id)
{
    return Choose(frame, wxXmlResource::GetXRCID(id));
}

using guitest::Click;
using guitest::ClickAt;

template <class T> T* Control(SrcMainFrame* frame, const char* id)
{
    return dynamic_cast<T*>(frame->FindWindow(wxXmlResource::GetXRCID(id)));
}

// Answers a message box and keeps its caption and text.
class Answer : public wxExpectModal<wxMessageDialog>
{
public:
    Answer(int reply, wxString* captionOut, wxString* textOut)
        : wxExpectModal<wxMessageDialog>(reply), answer(reply), caption(captionOut), text(textOut)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *caption = dialog->GetTitle();
        *text = dialog->GetMessage();
        return answer;
    }

private:
    int answer;
    wxString* caption;
    wxString* text;
};

// A P2P conversion object whose thread never starts; it reports the pause state it is given.
class IdleConversion : public SrcConversionP2P
{
public:
    explicit IdleConversion(SrcMainFrame* frame) : SrcConversionP2P(frame, &frame->Workspace().GetP2P()) {}
    bool IsPaused() override { return paused; }
    bool paused = false;
};

// The main frame's tests: settings of their own, every frame gone at the end, the file chooser
// and the manual viewer as the program has them.
class MainFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        guitest::UseTestHomeWithDataDir();
        ASSERT_TRUE(guitest::LoadProgramResources());
        ClearSettings();
        chooser = SrcMainFrame::ConfigurationFileChooser();
        viewer = SrcMainFrame::ManualViewer();
    }
    void TearDown() override
    {
        SrcMainFrame::ConfigurationFileChooser() = chooser;
        SrcMainFrame::ManualViewer() = viewer;
        // The log window goes with its parent.
        for (wxWindow* w : wxTopLevelWindows)
            if (!w->GetParent())
                w->Destroy();
        ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
        ClearSettings();
    }
    static void ClearSettings()
    {
        SrcPreferences& p = SrcThePreferences();
        for (const char* part : {"-x", "-y", "-dx", "-dy"})
        {
            p.DeleteEntry(wxString("winpos/main") + part);
            p.DeleteEntry(wxString("winpos/log") + part);
        }
        for (const char* key : {"/Settings/TemplateP2P", "/Settings/TemplateP2D", "/Settings/TemplateD2P",
                                "/Settings/ManualPdf", "/LastDirs/ConfFile"})
            p.DeleteEntry(key);
        p.DeleteGroup("/RecentConfigurations");
    }
    static SrcMainFrame* Build() { return new SrcMainFrame("Korvane", wxPoint(50, 50), wxSize(450, 600)); }

    // The chooser answers with answer (Cancel when empty) and keeps what it was asked.
    struct Asked
    {
        bool save;
        wxString title, folder;
    };
    void AnswerChooser(const wxString& answer)
    {
        SrcMainFrame::ConfigurationFileChooser() =
            [this, answer](wxWindow*, bool save, const wxString& title, const wxString& folder, wxString* path)
        {
            asked.push_back({save, title, folder});
            *path = answer;
            return !answer.empty();
        };
    }

    TempFolder dir{"korvane-frame-"};
    std::vector<Asked> asked;

private:
    SrcMainFrame::FileChooser chooser;
    SrcMainFrame::ManualLauncher viewer;
};
} // namespace frametest
