// The log window: the banner, every later output line of every thread in order, errors in red,
// both log files, and a close that only hides it.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "GuiTestResources.h"
#include "GuiTestSupport.h"
#include "QDspLogMessage.h"
#include "SrcAsyncCerrRedirect.h"
#include "SrcFrameLog.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcTextCtrlLog.h"
#include "SrcUserDataDir.h"

namespace
{
// A file that cannot be opened gives an empty vector, so callers check the size before they index.
// The line ends are dropped, and a last line without one still counts.
std::vector<std::string> FileLines(const wxString& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.utf8_string());
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Opening the log window exchanges the buffers of std::cout and std::cerr. The fixture keeps the
// original ones and checks after each test that closing the window has put them back.
class LogWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The home comes first, since the window writes its log files to the user data folder.
        guitest::UseTestHomeWithDataDir();
        ASSERT_TRUE(guitest::LoadProgramResources());
        // Taken before a log window exists; afterwards rdbuf would return the window's buffer
        // instead.
        ownOut = std::cout.rdbuf();
        ownErr = std::cerr.rdbuf();
        parent = new wxFrame(nullptr, wxID_ANY, "Korvane", wxPoint(50, 50), wxSize(300, 200));
        parent->Show();
    }
    void TearDown() override
    {
        // Destroying a top level window is put off until the event loop is idle, and the log
        // window goes with its parent. The buffers can be compared only after the wait has seen
        // both windows gone.
        parent->Destroy();
        guitest::WaitFor([] { return wxTopLevelWindows.empty(); });
        // The streams write on their own again.
        EXPECT_EQ(std::cout.rdbuf(), ownOut);
        EXPECT_EQ(std::cerr.rdbuf(), ownErr);
    }
    // The parent owns the window, so callers do not delete it. text points into the window opened
    // last and is valid as long as that window lives. EXPECT is used because ASSERT cannot return
    // from a function with a result.
    SrcFrameLog* Open()
    {
        SrcFrameLog* log = new SrcFrameLog;
        EXPECT_TRUE(log->Create(parent));
        log->Show();
        text = dynamic_cast<SrcTextCtrlLog*>(log->FindWindow(wxXmlResource::GetXRCID("ID_TEXTCTRL_LOG")));
        EXPECT_TRUE(text);
        return log;
    }
    // Output reaches the control through events, not at the moment it is written, so the text is
    // polled while events are handled.
    bool WaitForText(const wxString& part)
    {
        return guitest::WaitFor([&] { return text->GetValue().Contains(part); });
    }

    wxFrame* parent = nullptr;
    SrcTextCtrlLog* text = nullptr;
    std::streambuf* ownOut = nullptr;
    std::streambuf* ownErr = nullptr;
};
} // namespace

TEST_F(LogWindow, ShowsTheBannerAndWritesItToCoutLog)
{
    SrcFrameLog* log = Open();
    EXPECT_EQ(log->GetTitle(), "Korvane Log");
    EXPECT_EQ(log->GetName(), "SRC_LOG_FRAME");
    EXPECT_FALSE(log->HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(log->GetParent(), parent);
    // Beside its parent until a place is stored.
    EXPECT_GT(log->GetScreenRect().GetLeft(), parent->GetScreenRect().GetRight());
    // This is the last line of the banner, so the lines before it have arrived too.
    ASSERT_TRUE(WaitForText("  ##  Launched : "));
    guitest::Pump();

    const std::vector<std::string> lines = FileLines(SrcUserDataDir() + "/cout.log");
    // Twelve lines, the header and eleven of the banner, are needed before indexes up to 11 may be
    // read.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0].rfind("== Cout redirect log file. Created ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), " ==");
    EXPECT_EQ(lines[1], "  ##");
    // rfind with position 0 tests for a prefix. What follows in the line is left open, as it is
    // for the library versions below.
    EXPECT_EQ(lines[2].rfind("  ##  KORVANE 01.61-27 (", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "  ##  See \"About\" for further info.");
    EXPECT_EQ(lines[5], "  ##  Build environment:");
    EXPECT_EQ(lines[7].rfind("  ##    libsndfile-1.", 0), 0u) << lines[7];
    EXPECT_EQ(lines[8].rfind("  ##    wx 3.", 0), 0u) << lines[8];
    // What this build is, not what a Windows build was.
    EXPECT_EQ(lines[9], "  ##  x86-64 build.");
    EXPECT_EQ(lines[10], "  ##  Frontend for GTK.");
    // Only the form of the date and time is fixed, since the moment itself differs from run to
    // run.
    EXPECT_TRUE(std::regex_match(lines[11], std::regex(R"(  ##  Launched : \d{4}-\d\d-\d\d, \d\d:\d\d:\d\d)")))
        << lines[11];
    const std::vector<std::string> errors = FileLines(SrcUserDataDir() + "/cerr.log");
    // Just the header: the banner goes to the other file, and opening the window reports no error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("== Cerr redirect log file. Created ", 0), 0u);
}

TEST_F(LogWindow, WorkerLinesInOrderErrorsInRedAndMirroredToTheFiles)
{
    SrcFrameLog* log = Open();
    ASSERT_TRUE(WaitForText("Launched"));
    // A worker as a conversion thread logs: information, a warning, errors, the library's lines.
    std::thread worker(
        []
        {
            // The accented letter is given as its two UTF-8 bytes, to see it come through both the
            // window and the file unchanged.
            for (int i = 1; i <= 20; ++i)
                SrcLogMessage(wxString::Format(wxString::FromUTF8("Block %d of take \xc3\xa9.wav done."), i),
                              SRC_LOG_INFO);
            SrcLogMessage("Creating sink failed with 3.", SRC_LOG_ERROR);
            SrcLogMessage("Sink may clip.", SRC_LOG_WARNING);
            QDspLogMessage("Modulator reset.", QDSP_LOG_ERROR, true);
            SrcLogMessage("Job done.", SRC_LOG_INFO);
        });
    // The main thread handles no events while it waits here, so logging must not need the main
    // loop, or the two threads would block each other.
    worker.join();
    ASSERT_TRUE(WaitForText("Job done."));

    const wxString value = text->GetValue();
    size_t last = 0;
    for (int i = 1; i <= 20; ++i)
    {
        // Each line has to be found further on than the one before, which proves the order and not
        // just the presence of the twenty lines.
        const size_t at = value.find(wxString::Format(wxString::FromUTF8(" Block %d of take \xc3\xa9.wav done.\n"), i));
        ASSERT_NE(at, wxString::npos) << i;
        EXPECT_GT(at, last);
        last = at;
    }
    // Errors behind the mark and in red, time stamp included; the next line in the normal colour.
    const size_t error = value.find("[error] {");
    ASSERT_NE(error, wxString::npos);
    EXPECT_NE(value.find("} Creating sink failed with 3.\n", error), wxString::npos);
    wxTextAttr style;
    // Three characters in is still inside the "[error]" mark, which shows that the colour starts
    // at the mark and not at the message.
    ASSERT_TRUE(text->GetStyle(static_cast<long>(error + 3), style));
    EXPECT_EQ(style.GetTextColour(), SrcAsyncCerrRedirect::ErrorColour());
    const size_t warning = value.find("[warning] Sink may clip.");
    ASSERT_NE(warning, wxString::npos);
    ASSERT_TRUE(text->GetStyle(static_cast<long>(warning + 3), style));
    EXPECT_NE(style.GetTextColour(), SrcAsyncCerrRedirect::ErrorColour());
    // The first and the last match differ, so there are at least two marked errors.
    EXPECT_NE(value.find("[error] {"), value.rfind("[error] {")); // the library's error too

    const std::vector<std::string> out = FileLines(SrcUserDataDir() + "/cout.log");
    // Twelve lines of banner with header, then twenty blocks, the warning and "Job done." The two
    // errors are absent here and, with the header, make up the three lines of cerr.log.
    ASSERT_EQ(out.size(), 12u + 22u);
    EXPECT_NE(out[12].find("} Block 1 of take \xc3\xa9.wav done."), std::string::npos) << out[12];
    EXPECT_NE(out.back().find("} Job done."), std::string::npos);
    const std::vector<std::string> err = FileLines(SrcUserDataDir() + "/cerr.log");
    ASSERT_EQ(err.size(), 3u);
    EXPECT_NE(err[1].find("} Creating sink failed with 3."), std::string::npos) << err[1];
    EXPECT_NE(err[2].find("} [error] Modulator reset."), std::string::npos) << err[2];
    guitest::SaveScreenshot(log, "log-window");
}

TEST_F(LogWindow, ColoursAndFontFromTheSettings)
{
    SrcFrameLog* first = Open();
    // Defaults: muted yellow on black, fixed pitch.
    EXPECT_EQ(text->GetBackgroundColour(), wxColour("#000000"));
    EXPECT_EQ(text->GetForegroundColour(), wxColour("#BCBA5F"));
    // Fixed pitch as it is drawn: the face is an alias of whatever mono font the system has.
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    // Eight narrow letters are as wide as eight broad ones only in a fixed pitch font.
    EXPECT_EQ(dc.GetTextExtent("iiiiiiii").GetWidth(), dc.GetTextExtent("MMMMMMMM").GetWidth());
    EXPECT_EQ(text->GetFont().GetPointSize(), 8);
    first->Destroy();
    guitest::Pump();

    // Written before the second window is opened, as the colours are expected from its creation
    // on. One is given as a hexadecimal value and one as a colour name, and both forms must be
    // understood.
    SrcThePreferences().Write("/Settings/ColorBack", wxString("#FFFFF0"));
    SrcThePreferences().Write("/Settings/ColorText", wxString("navy"));
    Open();
    EXPECT_EQ(text->GetBackgroundColour(), wxColour(0xFF, 0xFF, 0xF0));
    EXPECT_EQ(text->GetForegroundColour(), wxColour("navy"));
    // Removed again so that later windows get the default colours.
    SrcThePreferences().DeleteEntry("/Settings/ColorBack");
    SrcThePreferences().DeleteEntry("/Settings/ColorText");
}

TEST_F(LogWindow, UserCloseOnlyHidesIt)
{
    SrcFrameLog* log = Open();
    ASSERT_TRUE(guitest::WaitFor([&] { return log->IsShownOnScreen(); }));
    std::cout << "before the close\n" << std::flush;
    ASSERT_TRUE(WaitForText("before the close"));
    // Close returns false when the close handler vetoes the event, so the window is not destroyed.
    EXPECT_FALSE(log->Close()); // vetoed
    guitest::Pump();
    EXPECT_FALSE(log->IsShown());
    // The very same window must still be found under its parent, with its text and its hold on the
    // streams.
    EXPECT_EQ(wxWindow::FindWindowByName("SRC_LOG_FRAME", parent), log);
    // Lines go on arriving while hidden, and showing it again shows them all.
    std::cout << "while hidden\n" << std::flush;
    log->Show();
    ASSERT_TRUE(WaitForText("while hidden"));
    EXPECT_TRUE(text->GetValue().Contains("before the close"));
}

TEST_F(LogWindow, PanelWithoutTheRedirectingControlIsRefused)
{
    // The text control declared without its subclass: a plain text control that would show nothing.
    wxString xrc;
    {
        std::ifstream in(guitest::ResourceFile("log.xrc").utf8_string());
        std::stringstream s;
        s << in.rdbuf();
        xrc = wxString::FromUTF8(s.str().c_str());
    }
    // Replace returns how often it found the text. Zero would mean the attribute is spelled
    // differently in the resource, and the test would go on with an unchanged panel.
    ASSERT_TRUE(xrc.Replace(" subclass=\"SrcTextCtrlLog\"", ""));
    TempFolder dir("korvane-log-");
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "log.xrc") << xrc.utf8_string();
    // The original has to go first: with both loaded, the name SRC_LOG_FRAME would exist twice and
    // could still lead to the intact panel.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(guitest::ResourceFile("log.xrc")));
    ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8((dir / "log.xrc").c_str())));

    std::ostringstream errors;
    std::cerr.rdbuf(errors.rdbuf());
    SrcFrameLog* log = new SrcFrameLog;
    const bool created = log->Create(parent);
    // Put back before anything is checked, because errors is a local and std::cerr must not keep
    // its buffer beyond this test.
    std::cerr.rdbuf(ownErr);
    EXPECT_FALSE(created);
    // A refused window must not have taken over the output stream.
    EXPECT_EQ(std::cout.rdbuf(), ownOut);
    EXPECT_NE(errors.str().find("The resource \"SRC_LOG_FRAME\" has no SrcTextCtrlLog ID_TEXTCTRL_LOG."),
              std::string::npos)
        << errors.str();

    // LoadProgramResources loads the files once per process, so without this exchange the later
    // tests would find no log window resource.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(wxString::FromUTF8((dir / "log.xrc").c_str())));
    ASSERT_TRUE(wxXmlResource::Get()->Load(guitest::ResourceFile("log.xrc")));
}

TEST_F(LogWindow, BurstShownInOrderAndFilesHoldTheLastLinesUpToTheCap)
{
    SrcFrameLog* log = Open();
    ASSERT_TRUE(WaitForText("Launched"));
    guitest::Pump();
    const std::vector<std::string> banner = FileLines(SrcUserDataDir() + "/cout.log");
    ASSERT_EQ(banner.size(), 12u);

    // Every tenth line an error: one thread, so the window shows them in this order.
    std::vector<std::string> out(banner.begin() + 1, banner.end()), err;
    wxString shown;
    const auto burst = [&](int from, int to)
    {
        for (int i = from; i <= to; ++i)
        {
            const std::string line = "burst line " + std::to_string(i);
            (i % 10 ? out : err).push_back(line);
            shown << (i % 10 ? "" : "[error] ") << line << "\n";
        }
        std::thread worker(
            [from, to]
            {
                for (int i = from; i <= to; ++i)
                    (i % 10 ? std::cout : std::cerr) << "burst line " << i << '\n';
                std::cout.flush();
                std::cerr.flush();
            });
        worker.join();
    };
    // The header and the lines since the cap last started the file anew.
    const auto capped = [](const std::string& header, const std::vector<std::string>& lines)
    {
        const size_t limit = SrcAsyncStreamRedirect::MAX_LOG_LINES;
        std::vector<std::string> file{header};
        file.insert(file.end(), lines.begin() + static_cast<long>((lines.size() - 1) / limit * limit), lines.end());
        return file;
    };

    burst(1, 2500);
    ASSERT_TRUE(WaitForText("burst line 2500\n"));
    const wxString value = text->GetValue();
    const size_t start = value.find("burst line 1\n");
    ASSERT_NE(start, wxString::npos);
    // An exact comparison to the end of the text: no line is missing, doubled or out of place, and
    // errors keep their position among the lines of the other stream.
    EXPECT_EQ(value.substr(start), shown);
    EXPECT_EQ(FileLines(SrcUserDataDir() + "/cout.log"), capped(banner[0], out));
    const std::vector<std::string> errors = FileLines(SrcUserDataDir() + "/cerr.log");
    ASSERT_FALSE(errors.empty());
    // The header holds the time of creation, so it is taken from the file itself and only the
    // lines below it are compared.
    EXPECT_EQ(errors, capped(errors[0], err));
    guitest::Settle(log);
    guitest::SaveScreenshot(log, "log-window-burst");

    // Lines written just before the window goes reach the files all the same.
    burst(2501, 3700);
    parent->Destroy();
    ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
    // The lists have grown with the second burst, while the header line must still be the one read
    // earlier.
    EXPECT_EQ(FileLines(SrcUserDataDir() + "/cout.log"), capped(banner[0], out));
    EXPECT_EQ(FileLines(SrcUserDataDir() + "/cerr.log"), capped(errors[0], err));
    // TearDown destroys parent, so it needs a live frame in place of the one that is gone.
    parent = new wxFrame(nullptr, wxID_ANY, "Korvane");
}
