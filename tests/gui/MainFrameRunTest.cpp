// Conversions run from the main window as a user runs them: Convert, Pause, Continue and Abort
// clicked, the questions answered, the outputs measured, and closing during a run.
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/ffile.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "FolderEntries.h"
#include "MainFrameTestSupport.h"
#include "PcmFile.h"
#include "SineFit.h"
#include "SrcConfigurationP2D.h"
#include "SrcModHistoryFrame.h"
#include "SrcModHistoryPanel.h"
#include "SrcSigGen.h"
#include "ToneAnalysis.h"

using namespace frametest;
using tones::Db;
using tones::Sine;

namespace
{
const double kTone = 997.0;
const double kAmplitude = 0.5;

struct Samples
{
    int rate = 0;
    std::vector<double> left;
};

Samples ReadLeft(const std::string& path)
{
    Samples s;
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return s;
    std::vector<double> all(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_double(f, all.data(), info.frames);
    sf_close(f);
    s.rate = info.samplerate;
    for (sf_count_t i = 0; i < got; ++i)
        s.left.push_back(all[static_cast<size_t>(i) * info.channels]);
    return s;
}

wxString Field(SrcMainFrame* frame, int field)
{
    return frame->GetStatusBar()->GetStatusText(field);
}

class MainFrameRun : public MainFrameTest
{
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        SrcThePreferences().Write("/Settings/CoeffDir", wxString(KORVANE_COEFF_DIR));
        SrcThePreferences().Write("/Settings/BufferSizeP2P", 4096L);
    }
    void TearDown() override
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (SrcMainFrame* f = dynamic_cast<SrcMainFrame*>(w))
                if (f->Conversion())
                {
                    f->Conversion()->Stop();
                    ASSERT_TRUE(guitest::WaitFor([f] { return !f->Conversion(); }, 60000));
                }
        SrcThePreferences().DeleteEntry("/Settings/CoeffDir");
        SrcThePreferences().DeleteEntry("/Settings/BufferSizeP2P");
        MainFrameTest::TearDown();
    }
    // A stereo tone file of seconds at 44.1 kHz.
    std::string Tone(const std::string& name, double seconds)
    {
        const std::vector<double> x = Sine(static_cast<size_t>(seconds * 44100), kAmplitude, kTone, 44100);
        EXPECT_TRUE(WritePcmFile(dir / name, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, {x, x}));
        return dir / name;
    }
    // A P2P configuration of inputs to 48 kHz float WAV in out.
    void Configure(SrcConfigurationP2P& c, const std::vector<std::string>& inputs, const std::string& out)
    {
        for (const std::string& in : inputs)
            ASSERT_EQ(c.AddInputFile(wxFileName(Str(in)), false), 0);
        c.SetDestination(Str(out));
        c.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        c.EditTargetFormat().samplerate = 48000;
        ASSERT_EQ(c.Check(false), 0);
    }
    SrcMainFrame* Shown()
    {
        SrcMainFrame* frame = Build();
        frame->Show();
        guitest::Settle(frame);
        return frame;
    }
    static wxButton* Convert(SrcMainFrame* f) { return Control<wxButton>(f, "ID_BUTTON_CONVERT"); }
    // Converts a 2 s and a 3 s tone with a click on Convert, and waits for the run's end.
    bool ConvertTwoTones(SrcMainFrame* frame)
    {
        Configure(frame->Workspace().GetP2P(), {Tone("a.wav", 2.0), Tone("b.wav", 3.0)}, dir.MakeDir("out"));
        frame->SetMode(SRC_MODE_P2P);
        // The run may end within the click's own event handling.
        return Click(Convert(frame), [&]
                     { return frame->Conversion() != nullptr || LogText(frame).Contains("All jobs processed."); }) &&
               LogShows(frame, "All jobs processed.");
    }
    static wxButton* Abort(SrcMainFrame* f) { return Control<wxButton>(f, "ID_BUTTON_ABORT"); }
    static uint32_t BlocksDone(SrcMainFrame* f) { return f->Conversion()->GetProgress().blocksDone; }
    // Starts the mode's run with a click and pauses it at once through the menu.
    static bool StartPaused(SrcMainFrame* f)
    {
        return Click(Convert(f), [f] { return f->Conversion() != nullptr; }) && Choose(f, "ID_PROC_PAUSE") &&
               guitest::WaitFor([f] { return f->Conversion()->IsPaused(); });
    }
    static void Level(const std::string& path, double seconds)
    {
        const Samples s = ReadLeft(path);
        ASSERT_EQ(s.rate, 48000) << path;
        ASSERT_NEAR(static_cast<double>(s.left.size()), seconds * 48000, 1000) << path;
        const size_t n = s.left.size() / 2;
        const sinefit::Fit fit = sinefit::FitSine(s.left.data(), n / 2, n, 48000, kTone);
        // The configuration's default gain (a linear factor) is what the level shows.
        EXPECT_NEAR(Db(fit.amplitude / kAmplitude), Db(SrcConfigurationP2P().GetGain()), 0.01) << path;
        EXPECT_LT(fit.residualRms, 1e-4) << path;
    }
};
} // namespace

TEST_F(MainFrameRun, ConvertRunsTwoTonesToTheEndAndLogsIt)
{
    SrcMainFrame* frame = Shown();
    ASSERT_TRUE(ConvertTwoTones(frame));
    EXPECT_FALSE(frame->Conversion());
    const wxString log = LogText(frame);
    EXPECT_TRUE(log.Contains("Starting conversion...")) << log;
    EXPECT_TRUE(log.Contains("Job 1 of 2 processed. Elapsed time: ")) << log;
    EXPECT_TRUE(log.Contains("Job 2 of 2 processed. Elapsed time: ")) << log;
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Done.");
    EXPECT_EQ(Convert(frame)->GetLabelText(), "Convert");
    EXPECT_TRUE(Convert(frame)->IsEnabled());
    Level(std::string(frame->Workspace().GetP2P().GetTargetPath(0).utf8_str()), 2.0);
    Level(std::string(frame->Workspace().GetP2P().GetTargetPath(1).utf8_str()), 3.0);
    guitest::SaveScreenshot(frame, "main-frame-after-run");
}

TEST_F(MainFrameRun, PauseLeavesThePauseOutAndAbortEndsAPausedRun)
{
    // Small blocks: the run takes long enough to be seen between two ticks.
    SrcThePreferences().Write("/Settings/BufferSizeP2P", 256L);
    SrcMainFrame* frame = Shown();
    Configure(frame->Workspace().GetP2P(), {Tone("long.wav", 120.0)}, dir.MakeDir("out"));
    frame->SetMode(SRC_MODE_P2P);
    ASSERT_TRUE(StartPaused(frame));
    EXPECT_EQ(Convert(frame)->GetLabelText(), "Continue");
    guitest::SaveScreenshot(frame, "main-frame-paused");
    // Nothing moves while paused.
    const uint32_t before = BlocksDone(frame);
    const wxLongLong pauseStart = wxGetLocalTimeMillis();
    guitest::WaitFor([&] { return wxGetLocalTimeMillis() - pauseStart > 700; }, 5000);
    EXPECT_EQ(BlocksDone(frame), before);

    ASSERT_TRUE(Click(Convert(frame), [&] { return !frame->Conversion()->IsPaused(); }));
    EXPECT_GE(frame->PausedMs().GetValue(), 700);
    // Paused again once a tick has shown some progress.
    ASSERT_TRUE(guitest::WaitFor(
        [&]
        {
            if (!frame->Conversion() || frame->ProgressGauge()->GetValue() == 0)
                return false;
            wxCommandEvent pause(wxEVT_MENU, wxXmlResource::GetXRCID("ID_PROC_PAUSE"));
            frame->OnConvert(pause);
            return true;
        },
        20000));
    ASSERT_TRUE(frame->Conversion());
    // The job's elapsed time leaves the pause out: less than the wall-clock time since the start.
    const wxLongLong elapsed = wxDateTime::UNow().GetValue() - frame->JobStartTime().GetValue() - frame->PausedMs();
    EXPECT_LT(elapsed.GetValue(), (wxDateTime::UNow().GetValue() - frame->JobStartTime().GetValue()).GetValue() - 600);
    EXPECT_GT(frame->ProgressGauge()->GetValue(), 0);
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).StartsWith("Processing job 1 of 1."))
        << frame->GetStatusBar()->GetStatusText(0);
    guitest::SaveScreenshot(frame, "main-frame-converting");
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->Conversion()->IsPaused(); }));
    wxString caption, text;
    wxTEST_DIALOG(ASSERT_TRUE(Click(Abort(frame), [&] { return !frame->Conversion(); })),
                  Answer(wxID_YES, &caption, &text));
    EXPECT_EQ(caption, "Abort");
    EXPECT_EQ(text, "Would you like to abort the current conversion?");
    ASSERT_TRUE(LogShows(frame, "All jobs processed."));
    const wxString log = LogText(frame);
    EXPECT_LT(log.Find("Aborting conversion..."), log.Find("All jobs processed.")) << log;
    EXPECT_NE(log.Find("Aborting conversion..."), wxNOT_FOUND);
    // The end names the abort, not a success.
    EXPECT_EQ(Field(frame, 0), "Aborted.");
    ASSERT_TRUE(LogShows(frame, "Aborted jobs: 1."));
    EXPECT_LT(LogText(frame).Find("All jobs processed."), LogText(frame).Find("Aborted jobs: 1."));
    // The aborted job keeps no part of its target, and nothing is left in its place.
    EXPECT_FALSE(wxFileExists(frame->Workspace().GetP2P().GetTargetPath(0)));
    EXPECT_EQ(FolderEntries(dir / "out"), std::vector<std::string>());
}

TEST_F(MainFrameRun, NoToTheAbortQuestionLetsTheRunGoOn)
{
    SrcMainFrame* frame = Shown();
    Configure(frame->Workspace().GetP2P(), {Tone("long.wav", 60.0)}, dir.MakeDir("out"));
    frame->SetMode(SRC_MODE_P2P);
    ASSERT_TRUE(StartPaused(frame));
    wxString caption, text;
    wxCommandEvent none;
    wxTEST_DIALOG(frame->OnAbort(none), Answer(wxID_NO, &caption, &text));
    EXPECT_TRUE(frame->Conversion());
    EXPECT_FALSE(frame->IsAbortRequested());
}

TEST_F(MainFrameRun, ASuperBatchRunsFromTheLastEntryAndGoesOnAfterAnAbort)
{
    SrcMainFrame* frame = Shown();
    const std::string out = dir.MakeDir("out");
    const char* const names[] = {"first", "middle", "last"};
    for (int i = 0; i < 3; ++i)
    {
        SrcConfigurationP2P c;
        Configure(c, {Tone(std::string(names[i]) + ".wav", i == 1 ? 120.0 : 1.0)}, out);
        const std::string file = dir / (std::string(names[i]) + ".src");
        ASSERT_EQ(c.SaveToFile(Str(file)), 0);
        ASSERT_EQ(frame->Workspace().GetSuperBatch().AddFromFile(wxFileName(Str(file)), false), 0);
    }
    wxCheckBox* box = Control<wxCheckBox>(frame, "ID_CHECK_SUPER_BATCH");
    ASSERT_TRUE(Click(
        box, [&] { return box->GetValue(); }, ClickAt::Mark));
    ASSERT_TRUE(Click(Convert(frame), [&] { return frame->Conversion() != nullptr; }));
    // The middle entry is paused as soon as it starts, then aborted.
    ASSERT_TRUE(guitest::WaitFor(
        [&]
        {
            if (frame->Workspace().GetSuperBatch().GetCount() != 2 || !frame->Conversion())
                return false;
            wxCommandEvent pause(wxEVT_MENU, wxXmlResource::GetXRCID("ID_PROC_PAUSE"));
            frame->OnConvert(pause);
            return true;
        },
        60000));
    wxString caption, text;
    wxTEST_DIALOG(ASSERT_TRUE(Click(Abort(frame), [&] { return frame->Workspace().GetSuperBatch().GetCount() < 2; })),
                  Answer(wxID_YES, &caption, &text));
    ASSERT_TRUE(LogShows(frame, "No conversions left in super batch. Done."));
    EXPECT_FALSE(frame->Conversion());
    EXPECT_EQ(frame->Workspace().GetSuperBatch().GetCount(), 0u);
    const wxString log = LogText(frame);
    EXPECT_EQ(convtest::Count(std::string(log.utf8_str()), "All jobs processed."), 3u) << log;
    EXPECT_EQ(convtest::Count(std::string(log.utf8_str()), "Starting next conversion from super batch..."), 3u);
    Level(out + "/first-p2p.wav", 1.0);
    Level(out + "/last-p2p.wav", 1.0);
    // The aborted entry keeps no part of its target.
    EXPECT_FALSE(wxFileExists(Str(out + "/middle-p2p.wav")));
}

// The entry run first writes in/y.wav, which the entry after it reads: the batch is refused
// before its first entry starts, and nothing is converted.
TEST_F(MainFrameRun, ASuperBatchWhoseTargetIsALaterInputDoesNotStart)
{
    SrcMainFrame* frame = Shown();
    const std::string in = dir.MakeDir("in"), other = dir.MakeDir("other"), out = dir.MakeDir("out");
    SrcConfigurationP2P reader, writer;
    Configure(reader, {Tone("in/y.wav", 0.2)}, out);
    Configure(writer, {Tone("other/y.wav", 0.2)}, in);
    writer.SetPostfixEnabled(false);
    writer.EditTargetFormat().samplerate = 44100;
    ASSERT_EQ(frame->Workspace().GetSuperBatch().Add(reader, false), 0);
    ASSERT_EQ(frame->Workspace().GetSuperBatch().Add(writer, false), 0);
    const std::string before = FileBytes(in + "/y.wav");
    frame->SuperBatchCheck()->SetValue(true);
    frame->UpdateWindowUI();
    // Overwrites would be asked about; the refusal comes first, whatever the answer would be.
    Click(Convert(frame));
    ASSERT_TRUE(LogShows(frame, "Target \"" + Str(in + "/y.wav") + "\" is the input file \"" + Str(in + "/y.wav") +
                                    "\" of another configuration of the run."));
    EXPECT_FALSE(frame->Conversion());
    EXPECT_EQ(frame->Workspace().GetSuperBatch().GetCount(), 2u) << "the batch stays as it was";
    EXPECT_TRUE(FileBytes(in + "/y.wav") == before);
    EXPECT_TRUE(FolderEntries(out).empty());
    EXPECT_TRUE(guitest::SaveScreenshot(frame, "super-batch-target-is-input"));
}

TEST_F(MainFrameRun, ClosingDuringARunWaitsForItsEndAndStartsNoFurtherEntry)
{
    SrcMainFrame* frame = Shown();
    const std::string out = dir.MakeDir("out");
    for (const char* name : {"next", "now"})
    {
        SrcConfigurationP2P c;
        Configure(c, {Tone(std::string(name) + ".wav", 60.0)}, out);
        ASSERT_EQ(frame->Workspace().GetSuperBatch().Add(c, false), 0);
    }
    frame->SuperBatchCheck()->SetValue(true);
    frame->UpdateWindowUI();
    ASSERT_TRUE(StartPaused(frame));

    // No: the run goes on and nothing closes.
    wxString caption, text;
    wxTEST_DIALOG(frame->Close(), Answer(wxID_NO, &caption, &text));
    EXPECT_EQ(caption, "Korvane Exit");
    EXPECT_EQ(text, "A conversion is still running.\nWould you like to abort it?");
    EXPECT_TRUE(frame->Conversion());
    EXPECT_FALSE(frame->IsCloseRequested());
    EXPECT_TRUE(frame->IsShown());

    // Yes, asked once: the run stops, the frame closes once its end is handled.
    wxTEST_DIALOG(frame->Close(), Answer(wxID_YES, &caption, &text));
    EXPECT_EQ(text, "A conversion is still running.\nWould you like to abort it?");
    ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }, 60000));
    // The entry that was stopped keeps no part of its target; the next never began.
    EXPECT_FALSE(wxFileExists(Str(out + "/now-p2p.wav")));
    EXPECT_FALSE(wxFileExists(Str(out + "/next-p2p.wav")));
    for (const std::string& name : FolderEntries(out))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    int x = 0;
    EXPECT_TRUE(SrcThePreferences().Read("winpos/main-x", &x));
}

TEST_F(MainFrameRun, CancelInASaveQuestionKeepsTheFrameAlsoOnTheExitCommand)
{
    SrcMainFrame* frame = Shown();
    frame->Workspace().SetModified(SRC_MODE_P2P, true);
    frame->Workspace().SetModified(SRC_MODE_D2P, true);
    wxString caption, text;
    wxTEST_DIALOG(ASSERT_TRUE(Choose(frame, "wxID_EXIT")), Answer(wxID_CANCEL, &caption, &text));
    EXPECT_EQ(caption, "Korvane Exit");
    EXPECT_EQ(text, "The P2P configuration is not saved.\nWould you like to save it?");
    guitest::Pump();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(wxPendingDelete.Member(frame));

    // No to both: the frame goes.
    wxString caption2, text2;
    wxTEST_DIALOG(frame->Close(), Answer(wxID_NO, &caption, &text), Answer(wxID_NO, &caption2, &text2));
    EXPECT_EQ(text2, "The D2P configuration is not saved.\nWould you like to save it?");
    ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
}

namespace
{
// Counts the modal dialogs that open and ends each at once with Cancel.
class DialogCounter : public wxModalDialogHook
{
public:
    DialogCounter() { Register(); }
    ~DialogCounter() override { Unregister(); }
    int count = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++count;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Every file below folder with its bytes, so that a run that must not start is seen to touch nothing.
std::map<wxString, wxString> Contents(const std::string& folder)
{
    std::map<wxString, wxString> files;
    wxArrayString names;
    wxDir::GetAllFiles(Str(folder), &names);
    for (const wxString& name : names)
    {
        wxFFile f(name, "rb");
        wxString bytes;
        f.ReadAll(&bytes, wxConvISO8859_1);
        files[name] = bytes;
    }
    return files;
}

std::string LabelOf(wxStaticText* label)
{
    return label ? label->GetLabel().ToStdString() : std::string();
}

// The part of the gauge's width that the screen shows filled: the most columns of one row in the
// fill's blue, against the grey trough (the bar is a few rows high within the control).
double DrawnGaugeFill(wxGauge* gauge)
{
    wxImage image;
    if (!guitest::CaptureScreen(gauge->GetScreenRect(), image) || image.GetWidth() < 10)
        return -1.0;
    int most = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        int blue = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetBlue(x, y) > image.GetRed(x, y) + 60)
                ++blue;
        most = std::max(most, blue);
    }
    return static_cast<double>(most) / image.GetWidth();
}
} // namespace

// The gauge is drawn as full as the figures say when a run ends, not where an earlier tick left
// it.
TEST_F(MainFrameRun, TheEndOfARunIsDrawnFull)
{
    SrcThePreferences().Write("/Settings/BufferSizeP2P", 256L);
    SrcMainFrame* frame = Shown();
    Configure(frame->Workspace().GetP2P(), {Tone("a.wav", 12.0)}, dir.MakeDir("out"));
    frame->SetMode(SRC_MODE_P2P);
    ASSERT_TRUE(frame->StartConversion());
    // A tick has drawn the gauge part of the way before the end.
    double partial = 0.0;
    ASSERT_TRUE(guitest::WaitFor(
        [&]
        {
            partial = DrawnGaugeFill(frame->ProgressGauge());
            return !frame->Conversion() || partial > 0.1;
        },
        60000));
    // Small blocks take long under the sanitizers, with other window tests beside.
    ASSERT_TRUE(guitest::WaitFor([&] { return LogText(frame).Contains("All jobs processed."); }, 180000));
    guitest::Settle(frame);
    EXPECT_EQ(Field(frame, 1), "100.00%");
    EXPECT_EQ(frame->ProgressGauge()->GetValue(), SrcProgressFigures::GAUGE_RANGE);
    EXPECT_GT(DrawnGaugeFill(frame->ProgressGauge()), 0.99) << "drawn while running: " << partial;
    guitest::SaveScreenshot(frame, "main-frame-run-drawn-at-its-end");
}

TEST_F(MainFrameRun, ClosingWhileAGeneratorWritesStopsItAndRemovesItsFileBeforeAnythingGoes)
{
    SrcMainFrame* frame = Shown();
    ASSERT_TRUE(Choose(frame, "ID_TOOLS_SIGGEN"));
    wxWeakRef<SrcSigGen> generator;
    ASSERT_TRUE(guitest::WaitFor(
        [&]
        {
            for (wxWindow* child : frame->GetChildren())
                if (SrcSigGen* g = dynamic_cast<SrcSigGen*>(child))
                    generator = g;
            return generator && generator->IsShownOnScreen();
        }));
    guitest::Settle(generator.get());
    const std::string path = dir / "hour.wav";
    const std::pair<const char*, wxString> fields[] = {{"ID_TEXTCTRL_FILE", Str(path)},
                                                       {"ID_TEXTCTRL_LEN", "3600"},
                                                       {"ID_TEXTCTRL_AMP", "0.5"},
                                                       {"ID_TEXTCTRL_FREQ", "1000"},
                                                       {"ID_TEXTCTRL_CH", "2"}};
    for (const auto& field : fields)
    {
        wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(generator->FindWindow(wxXmlResource::GetXRCID(field.first)));
        ASSERT_TRUE(text) << field.first;
        ASSERT_TRUE(guitest::TypeInto(text, field.second)) << field.first;
    }
    ASSERT_TRUE(
        Click(generator->FindWindow(wxXmlResource::GetXRCID("ID_BUTTON_GEN")), [&] { return generator->IsRunning(); }));
    // The file grows under a temporary name beside its own.
    ASSERT_TRUE(guitest::WaitFor(
        [&]
        {
            for (const std::string& name : FolderEntries(dir.Path()))
                if (name.rfind(".hour.wav.", 0) == 0 && wxFileName::GetSize(Str(dir / name)) > 1000000)
                    return true;
            return false;
        }));

    // The log window owns the redirections of the streams a worker writes to; it goes first.
    wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, frame);
    ASSERT_TRUE(log);
    bool logWent = false, writingWhenLogWent = false;
    log->Bind(wxEVT_DESTROY,
              [&](wxWindowDestroyEvent& event)
              {
                  if (event.GetEventObject() == log)
                  {
                      logWent = true;
                      writingWhenLogWent = generator && generator->IsRunning();
                  }
                  event.Skip();
              });
    ASSERT_TRUE(Choose(frame, "wxID_EXIT"));
    ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
    EXPECT_TRUE(logWent);
    EXPECT_FALSE(writingWhenLogWent);
    EXPECT_FALSE(generator);
    // The hour was cut short: no file of the name, and no temporary file, is left.
    for (const std::string& name : FolderEntries(dir.Path()))
        EXPECT_EQ(name.find("hour.wav"), std::string::npos) << name;
}

TEST_F(MainFrameRun, APauseAtAJobsEndKeepsTheNextJobsClockStill)
{
    SrcThePreferences().Write("/Settings/BufferSizeP2P", 256L);
    SrcMainFrame* frame = Shown();
    Configure(frame->Workspace().GetP2P(), {Tone("long.wav", 120.0)}, dir.MakeDir("out"));
    frame->SetMode(SRC_MODE_P2P);
    ASSERT_TRUE(StartPaused(frame));
    const auto waitMs = [](int ms)
    {
        const wxLongLong from = wxGetLocalTimeMillis();
        guitest::WaitFor([&] { return wxGetLocalTimeMillis() - from > ms; }, ms + 5000);
    };
    waitMs(800);
    // The engine posts a job's end and then stops at the pause.
    const wxDateTime startBefore = frame->JobStartTime();
    wxThreadEvent* done = new wxThreadEvent(SrcEvtJobDone);
    done->SetInt(0);
    wxQueueEvent(frame, done);
    // The handler has run once it started the next job's clock.
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->JobStartTime() != startBefore; }));
    EXPECT_FALSE(frame->IsProgressTimerRunning()) << "the clock runs on while paused";
    waitMs(700);

    ASSERT_TRUE(Click(Convert(frame), [&] { return !frame->Conversion()->IsPaused(); }));
    EXPECT_TRUE(frame->IsProgressTimerRunning());
    // Only the time since Continue counts for the new job: not the pause, and nothing below 0.
    const wxLongLong elapsed = wxDateTime::UNow().GetValue() - frame->JobStartTime().GetValue() - frame->PausedMs();
    EXPECT_GE(elapsed.GetValue(), 0);
    EXPECT_LT(elapsed.GetValue(), 600);
    EXPECT_GE(frame->PausedMs().GetValue(), 700);
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->ProgressGauge()->GetValue() > 0; }));
    EXPECT_EQ(LabelOf(frame->ElapsedTimeLabel()), "00:00:00");
}

TEST_F(MainFrameRun, AnEditorClickQueuedByADropNeverReachesARun)
{
    SrcMainFrame* frame = Shown();
    Configure(frame->Workspace().GetP2P(), {Tone("long.wav", 120.0)}, dir.MakeDir("out"));
    frame->SetMode(SRC_MODE_P2P);
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_TRUE(target);
    wxArrayString dropped;
    dropped.Add(Str(Tone("dropped.wav", 1.0)));
    DialogCounter dialogs;
    // Convert is chosen before the click that the drop queued is handled.
    ASSERT_TRUE(target->OnDropFiles(10, 10, dropped));
    ASSERT_TRUE(Choose(frame, "ID_PROC_CONV"));
    ASSERT_TRUE(frame->Conversion());
    ASSERT_TRUE(Choose(frame, "ID_PROC_PAUSE"));
    for (int i = 0; i < 20; ++i)
        guitest::Pump();
    EXPECT_EQ(dialogs.count, 0) << "an editor opened on the configuration the run reads";
    EXPECT_EQ(frame->Workspace().GetP2P().GetInputFiles().size(), 2u);
}

TEST_F(MainFrameRun, TheEndOfARunShowsItsFinalFiguresAndTheNextStartsClear)
{
    SrcMainFrame* frame = Shown();
    ASSERT_TRUE(ConvertTwoTones(frame));
    wxStatusBar* bar = frame->GetStatusBar();
    EXPECT_EQ(bar->GetStatusText(0).ToStdString(), "Done.");
    EXPECT_EQ(bar->GetStatusText(1).ToStdString(), "100.00%");
    EXPECT_EQ(frame->ProgressGauge()->GetValue(), SrcProgressFigures::GAUGE_RANGE);
    EXPECT_EQ(LabelOf(frame->RemainingTimeLabel()), "00:00:00");
    // The last job's 3 s of audio (and its padding), all of it done.
    EXPECT_EQ(LabelOf(frame->DataProcessedLabel()), "00:00:03");
    EXPECT_EQ(LabelOf(frame->DataRemainingLabel()), "00:00:00");
    EXPECT_NE(LabelOf(frame->SpeedLabel()), "0.00");
    // Each job's log line names its own final figures, also for a job shorter than a tick.
    const wxString log = LogText(frame);
    EXPECT_TRUE(log.Contains("Job 1 of 2 processed. Elapsed time: 00:00:0")) << log;
    EXPECT_FALSE(log.Contains("conversion speed: -")) << log;
    guitest::SaveScreenshot(frame, "main-frame-run-finished");

    // The next run begins with nothing of the last one.
    SrcThePreferences().Write("/Settings/BufferSizeP2P", 256L);
    frame->Workspace().GetP2P() = SrcConfigurationP2P();
    Configure(frame->Workspace().GetP2P(), {Tone("long.wav", 120.0)}, dir.MakeDir("out2"));
    ASSERT_TRUE(frame->StartConversion());
    EXPECT_EQ(bar->GetStatusText(0).ToStdString(), "Processing job 1 of 1.");
    EXPECT_EQ(bar->GetStatusText(1).ToStdString(), "0.00%");
    EXPECT_EQ(frame->ProgressGauge()->GetValue(), 0);
    EXPECT_EQ(LabelOf(frame->RemainingTimeLabel()), "00:00:00");
    EXPECT_EQ(LabelOf(frame->DataProcessedLabel()), "00:00:00");
    EXPECT_EQ(LabelOf(frame->SpeedLabel()), "0.00");
    ASSERT_TRUE(Choose(frame, "ID_PROC_PAUSE"));
    guitest::SaveScreenshot(frame, "main-frame-run-started-again");
}

// The two questions of a start, overwrites first, then collisions: No in either starts nothing
// and touches no file; Yes to both runs.
TEST_F(MainFrameRun, NoToAStartQuestionStartsNothingAndTouchesNoFile)
{
    SrcMainFrame* frame = Shown();
    const std::string out = dir.MakeDir("out");
    // Two inputs of one name give one target; that target is there already.
    const std::string wav = Tone("take.wav", 1.0);
    const std::vector<double> x = Sine(44100, kAmplitude, kTone, 44100);
    ASSERT_TRUE(WritePcmFile(dir / "take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, {x, x}));
    Configure(frame->Workspace().GetP2P(), {wav, dir / "take.aiff"}, out);
    frame->SetMode(SRC_MODE_P2P);
    {
        wxFFile old(Str(out + "/take-p2p.wav"), "wb");
        ASSERT_TRUE(old.Write(wxString("an older take"), wxConvISO8859_1));
    }
    wxArrayString overwrites, collisions;
    frame->Workspace().GetP2P().ListTargetConflicts(overwrites, collisions);
    ASSERT_FALSE(overwrites.empty());
    ASSERT_FALSE(collisions.empty());

    struct Case
    {
        std::vector<int> answers;
        bool runs;
    };
    const Case cases[] = {
        {{wxID_NO}, false},
        {{wxID_YES, wxID_NO}, false},
        {{wxID_YES, wxID_YES}, true},
    };
    const auto before = Contents(dir.Path());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answers.size());
        wxString caption[2], text[2];
        if (c.answers.size() == 1)
        {
            wxTEST_DIALOG(ASSERT_TRUE(Choose(frame, "ID_PROC_CONV")), Answer(c.answers[0], &caption[0], &text[0]));
        }
        else
        {
            wxTEST_DIALOG(ASSERT_TRUE(Choose(frame, "ID_PROC_CONV")), Answer(c.answers[0], &caption[0], &text[0]),
                          Answer(c.answers[1], &caption[1], &text[1]));
        }
        EXPECT_EQ(caption[0], "Warning");
        EXPECT_TRUE(text[0].StartsWith("The following files are going to be overwritten:\n\n")) << text[0];
        if (c.answers.size() > 1)
        {
            EXPECT_EQ(caption[1], "Warning");
            EXPECT_TRUE(text[1].StartsWith("Source file collision:\n\n")) << text[1];
        }
        EXPECT_EQ(frame->Conversion() != nullptr, c.runs);
        if (!c.runs)
        {
            for (int i = 0; i < 10; ++i)
                guitest::Pump();
            EXPECT_FALSE(frame->Conversion());
            EXPECT_EQ(Contents(dir.Path()), before) << "a file was touched";
            continue;
        }
        ASSERT_TRUE(LogShows(frame, "All jobs processed."));
        EXPECT_EQ(ReadLeft(out + "/take-p2p.wav").rate, 48000);
    }
}

// The history window shows the whole history when a run ends, also the points that came after
// the last tick of the progress timer (here none ticks at all).
TEST_F(MainFrameRun, TheHistoryWindowShowsTheWholeRunAtItsEnd)
{
    SrcModHistoryFrame::Install(SrcModHistoryWindowServices());
    SrcMainFrame* frame = Shown();
    frame->Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
    SrcConfigurationP2D& p2d = frame->Workspace().GetP2D();
    ASSERT_EQ(p2d.AddInputFile(wxFileName(Str(Tone("take.wav", 2.0))), false), 0);
    p2d.SetHistory(true);
    p2d.SetDestination(Str(dir.MakeDir("out")));
    ASSERT_EQ(p2d.Check(false), 0);
    frame->SetMode(SRC_MODE_P2D);
    ASSERT_TRUE(frame->StartConversion());
    ASSERT_TRUE(LogShows(frame, "All jobs processed."));
    SrcModHistoryFrame::Uninstall();
    SrcModHistoryFrame* window = dynamic_cast<SrcModHistoryFrame*>(frame->HistoryWindow());
    ASSERT_TRUE(window);
    {
        SrcModHistoryStore::Locked shown(window->GetPanel()->Store());
        // 2 s of DSD64 is 86 points a channel.
        ASSERT_GE(shown.Data().recordCount, 2 * 86);
        EXPECT_GE(shown.Data().viewPosition, shown.Data().recordCount - shown.Data().channels);
    }
    guitest::SaveScreenshot(window, "history-window-at-the-run-end");
}

// Jobs that fail are counted in the status bar and named in the log, counted from 1; the
// jobs that follow still run.
TEST_F(MainFrameRun, FailedJobsAreNamedAtTheEnd)
{
    SrcMainFrame* frame = Shown();
    std::vector<std::string> inputs;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav"})
        inputs.push_back(Tone(name, 0.5));
    const std::string out = dir.MakeDir("out");
    Configure(frame->Workspace().GetP2P(), inputs, out);
    // Folders where four targets are to go: those jobs cannot put their targets in place.
    for (const char* name : {"b-p2p.wav", "d-p2p.wav", "e-p2p.wav", "f-p2p.wav"})
        ASSERT_EQ(mkdir((out + "/" + name).c_str(), 0777), 0);
    frame->SetMode(SRC_MODE_P2P);
    ASSERT_TRUE(frame->StartConversion());
    ASSERT_TRUE(LogShows(frame, "All jobs processed."));
    EXPECT_EQ(Field(frame, 0), "Done, 4 of 6 jobs failed.");
    // A run of failed jobs is named by its first and last.
    ASSERT_TRUE(LogShows(frame, "Failed jobs: 2, 4 to 6."));
    EXPECT_LT(LogText(frame).Find("All jobs processed."), LogText(frame).Find("Failed jobs: 2, 4 to 6."));
    Level(std::string(frame->Workspace().GetP2P().GetTargetPath(2).utf8_str()), 0.5);
    guitest::SaveScreenshot(frame, "main-frame-jobs-failed");
    // The gauge drawn as full as field 1 says.
    EXPECT_GT(DrawnGaugeFill(frame->ProgressGauge()), 0.99);
}

// A start that is refused says why in the status bar; the figures of the run before are cleared
// before the first question is asked.
TEST_F(MainFrameRun, ARefusedStartSaysWhyFromClearFigures)
{
    SrcMainFrame* frame = Shown();
    ASSERT_TRUE(ConvertTwoTones(frame));
    ASSERT_EQ(Field(frame, 1), "100.00%");
    // The same run again: its targets are there now.
    wxString caption, text, percent;
    int gauge = -1;
    wxString processed;
    class Overwrite : public wxExpectModal<wxMessageDialog>
    {
    public:
        explicit Overwrite(const std::function<void()>& seen) : wxExpectModal<wxMessageDialog>(wxID_NO), m_seen(seen) {}

    protected:
        int OnInvoked(wxMessageDialog*) const override
        {
            m_seen();
            return wxID_NO;
        }

    private:
        std::function<void()> m_seen;
    };
    wxTEST_DIALOG(EXPECT_FALSE(frame->StartConversion()), Overwrite(
                                                              [&]
                                                              {
                                                                  percent = Field(frame, 1);
                                                                  gauge = frame->ProgressGauge()->GetValue();
                                                                  processed = LabelOf(frame->DataProcessedLabel());
                                                              }));
    EXPECT_EQ(percent, "0.00%");
    EXPECT_EQ(gauge, 0);
    EXPECT_EQ(processed, "00:00:00");
    EXPECT_EQ(Field(frame, 0), "Not started: Overwrites detected.");

    // A configuration its check refuses.
    frame->Workspace().GetP2P().SetDestination(Str(dir / "out") + "/\x01");
    EXPECT_FALSE(frame->StartConversion());
    EXPECT_EQ(Field(frame, 0), "Not started: Invalid/forbidden characters in destination path.");
    guitest::SaveScreenshot(frame, "main-frame-start-refused");
}
