/*
 * Builds the log window and decides what closing it does. The order in Create matters: loading the
 * panel constructs the text control, whose constructor takes over the standard streams, so the
 * banner written to std::cout at the end goes through that redirection to the control and the log
 * file. Font and colours are set before the banner.
 */
#include "SrcFrameLog.h"

#include <sndfile.h>

#include <iostream>

#include <wx/font.h>
#include <wx/panel.h>
#include <wx/platinfo.h>
#include <wx/sizer.h>
#include <wx/version.h>

#include "SrcPreferences.h"
#include "SrcProgramIcons.h"
#include "SrcTextCtrlLog.h"
#include "SrcVersion.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcFrameLog, wxFrame)
    EVT_CLOSE(SrcFrameLog::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// GCC.
const char* CompilerText()
{
#if defined(__clang__)
    return "Clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

// Names the processor the program was compiled for, not the one it runs on: a 32-bit build reports
// x86 on a 64-bit machine too.
const char* ArchitectureText()
{
#if defined(__x86_64__)
    return "x86-64";
#elif defined(__i386__)
    return "x86";
#elif defined(__aarch64__)
    return "AArch64";
#elif defined(__arm__)
    return "ARM";
#elif defined(__riscv)
    return "RISC-V";
#elif defined(__powerpc64__)
    return "POWER";
#else
    return "Unknown processor";
#endif
}

wxString LibsndfileText()
{
    char buffer[128] = {};
    // Asking for the library version needs no open sound file, hence the null handle.
    sf_command(nullptr, SFC_GET_LIB_VERSION, buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    return wxString::FromUTF8(buffer);
}
} // namespace

wxColour SrcFrameLog::ReadColour(const wxString& key, const wxString& fallback)
{
    wxString text = fallback;
    SrcThePreferences().Read(key, &text);
    wxColour colour;
    // Set answers false for text that is no colour. The second Set goes unchecked, so fallback
    // itself must parse.
    if (!colour.Set(text))
        colour.Set(fallback);
    return colour;
}

wxString SrcFrameLog::Banner(const wxDateTime& launched)
{
    // "wxGTK" and the like, without the "wx".
    const wxString port = wxPlatformInfo::GetPortIdName(wxPlatformInfo::Get().GetPortId(), false).Mid(2);
    wxString text;
    text << "  ##\n"
         << "  ##  KORVANE " << SrcVersionText() << " (" << SrcBuildStamp() << ")\n"
         << "  ##  See \"About\" for further info.\n"
         << "  ##\n"
         << "  ##  Build environment:\n"
         << "  ##    " << CompilerText() << "\n"
         << "  ##    " << LibsndfileText() << "\n"
         << wxString::Format("  ##    wx %d.%d.%d\n", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER) << "  ##  "
         << ArchitectureText() << " build.\n"
         << "  ##  Frontend for " << port << ".\n"
         << "  ##  Launched : " << launched.Format("%Y-%m-%d") << ", " << launched.Format("%H:%M:%S") << "\n";
    return text;
}

bool SrcFrameLog::Create(wxWindow* parent)
{
    // No close box: the user hides the log from the main window's View menu.
    const long style = wxDEFAULT_FRAME_STYLE & ~wxCLOSE_BOX;
    wxPoint place = wxDefaultPosition;
    // GetRight is the last column inside the parent, so a parent at x 100, 800 wide, gives 899 and
    // a window at 910, leaving 10 pixels free between them.
    if (parent)
        place = wxPoint(parent->GetScreenRect().GetRight() + 11, parent->GetScreenRect().GetTop());
    if (!wxFrame::Create(parent, wxID_ANY, TITLE, place, wxDefaultSize, style, NAME))
        return false;
    wxPanel* panel = SrcXrc::LoadPanel(this, NAME);
    if (!panel)
        return false;
    SrcTextCtrlLog* text = SrcXrc::Find<SrcTextCtrlLog>(panel, "ID_TEXTCTRL_LOG", NAME);
    if (!text)
        return false;
    SetIcons(SrcProgramIcons());
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizer(sizer);
    // Comes after the frame was given its place beside the parent, so a stored place wins over
    // that one.
    SrcRestoreWindowPosition(this, "log", true);

    text->SetFont(wxFont(FONT_POINTS, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                         "Bitstream Vera Sans Mono"));
    text->SetBackgroundColour(ReadColour("/Settings/ColorBack", DEFAULT_BACK));
    text->SetForegroundColour(ReadColour("/Settings/ColorText", DEFAULT_TEXT));

    // Straight to the stream, past the logger: no time stamps, and no verbosity hides it.
    // The converted text lives in the string, so the string must outlive the write.
    const wxString banner = Banner(wxDateTime::Now());
    const wxScopedCharBuffer bytes = banner.utf8_str();
    // The length counts UTF-8 bytes, not characters. The banner must end with a line feed, since
    // the redirect holds back what follows a thread's last one.
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
    std::cout.flush();
    return true;
}

void SrcFrameLog::OnClose(wxCloseEvent& event)
{
    // Hiding returns before the place is stored; only a close that cannot be vetoed writes it.
    if (event.CanVeto())
    {
        event.Veto();
        Hide();
        return;
    }
    // Not passed on: the window goes with the main window, its parent.
    SrcSaveWindowPosition(this, "log");
}
