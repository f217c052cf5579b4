/*
 * Drives the signal generator dialog as a user would, by typing, choosing and clicking, and checks
 * the files it writes. The conversion of field texts to a job is tested first, without a window.
 * The other tests share a fixture that holds the open dialog through a weak reference and records
 * its progress events, which end with -1 for every run that reports its end. Finished files are
 * read back and measured as sines, while runs that are stopped, closed or failing are judged by
 * the status text, the buttons and the folder's contents. Open must precede any use of the
 * fixture's control helpers.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "DialogTestSupport.h"
#include "FileSizeLimit.h"
#include "FolderEntries.h"
#include "QDspDffFile.h"
#include "SineFit.h"
#include "SrcSigGen.h"
#include "SrcSigGenWorker.h"
#include "ToneAnalysis.h"

using namespace dialogtest;

// Threads of this program are made through this function, which a test can tell to refuse the
// next one, as a system out of threads would.
namespace
{
// Atomic because any thread of the process may be creating another one while a test sets this.
std::atomic<bool> g_refuseNextThread(false);
}

// A definition in the program itself is found before the one in the system library, so calls from
// the toolkit and the worker class land here too. C linkage is needed for the names to match.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT finds the next definition after this one, the system's; a plain call by name would
    // come back here without end.
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_create"));
    // The exchange clears the flag while reading it, so exactly one creation is refused. A test
    // can also see from the cleared flag that a creation was really tried.
    if (g_refuseNextThread.exchange(false))
        return EAGAIN;
    return real(thread, attr, start, arg);
}

namespace
{
// A message box whose text the test knows, answered with OK.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog>
{
public:
    explicit ExpectMessage(const wxString& expected) : text(expected) {}

protected:
    // Called in place of showing the box; the value returned is what the dialog code gets as the
    // user's answer.
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetMessage(), text);
        EXPECT_EQ(box->GetCaption(), wxMessageBoxCaptionStr) << "the toolkit's default caption";
        return wxID_OK;
    }

private:
    wxString text;
};

// The replace question, answered with reply; it must name the file.
class ExpectReplace : public wxExpectModalBase<wxMessageDialog>
{
public:
    // The path is turned from UTF-8 into the toolkit's string once here, so that names outside
    // ASCII compare equal in the message.
    ExpectReplace(const std::string& path, int reply) : file(wxString::FromUTF8(path.c_str())), answer(reply) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetMessage(), "The file \"" + file + "\" already exists.\nWould you like to replace it?");
        EXPECT_EQ(box->GetTitle(), "Warning");
        return answer;
    }

private:
    wxString file;
    int answer;
};

// Content for a file that exists before a run; finding it again byte for byte proves that the run
// did not touch the file.
const char* const kEarlier = "the earlier take";

// Returns -1 if the file cannot be looked up, which keeps a missing file apart from an empty one
// of size 0.
long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Waits until a megabyte of the file name in dir has been written: the file grows under a
// temporary name beside its own until the run ends.
bool WaitForData(const TempFolder& dir, const std::string& name)
{
    // Gives a stopped or closed run something to clean up. For "long.wav" an entry must begin with
    // ".long.wav.", 8 + 2 characters, whatever follows. The result is false if no such file grows
    // past 1000000 bytes in time.
    return guitest::WaitFor(
        [&]
        {
            for (const std::string& entry : FolderEntries(dir.Path()))
                if (entry.compare(0, name.size() + 2, "." + name + ".") == 0 && FileSize(dir / entry) > 1000000)
                    return true;
            return false;
        });
}

// A file read back: its header, the samples of its first channel and whether all announced frames
// could be read. ok stays false if the file does not open.
struct Pcm
{
    SF_INFO info = {};
    std::vector<double> channel0;
    bool ok = false;
};

Pcm ReadPcm(const std::string& path)
{
    Pcm p;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &p.info);
    if (!f)
        return p;
    std::vector<double> all(static_cast<size_t>(p.info.frames * p.info.channels));
    // An empty file passes, since 0 frames read equal 0 announced; the run with a length of 0
    // relies on that.
    p.ok = sf_readf_double(f, all.data(), p.info.frames) == p.info.frames;
    sf_close(f);
    // Samples are interleaved by frame: with 2 channels, channel 0 of frame i is at index 2 x i.
    for (sf_count_t i = 0; i < p.info.frames; ++i)
        p.channel0.push_back(all[static_cast<size_t>(i * p.info.channels)]);
    return p;
}

class SignalGeneratorDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        EmptySettings();
        ASSERT_TRUE(LoadResource("signalgenerator.xrc"));
    }
    // The dialog may have destroyed itself already, hence the check. The wait is needed because
    // deletion is deferred and the handler bound in Open writes to this fixture: the dialog must
    // be gone before the fixture's members are.
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        guitest::WaitFor([this] { return !dialog; }, 10000);
    }

    // Opens a generator as the main frame does: created with new, shown modeless.
    void Open()
    {
        // No smart pointer holds it, because the dialog destroys itself when closed; the weak
        // reference turns null at that moment.
        SrcSigGen* d = new SrcSigGen(nullptr);
        ASSERT_TRUE(d->IsLoaded());
        dialog = d;
        // Every progress event that reaches the dialog, in order; the dialog handles it after.
        d->Bind(SrcEvtSigGenProgress,
                [this](wxCommandEvent& e)
                {
                    progress.push_back(e.GetInt());
                    // Handlers bound later run first. Without Skip the event would stop here, and
                    // the dialog would never show its progress or its end.
                    e.Skip();
                });
        d->Show();
        guitest::Settle(d);
    }

    // Finds a control of the open dialog by id and type. A missing one is recorded as a failure
    // and returned as null; an ASSERT is not possible in a function that returns a value.
    template <class T> T* Control(const char* id)
    {
        T* c = Find<T>(dialog.get(), id);
        EXPECT_TRUE(c) << id;
        return c;
    }
    wxString Status() { return Control<wxStaticText>("ID_TEXT_STATUS")->GetLabel(); }
    bool Enabled(const char* id) { return Control<wxWindow>(id)->IsEnabled(); }

    void Choose(const char* id, int index)
    {
        wxChoice* choice = Control<wxChoice>(id);
        // The item is picked by its text, so the index is translated first, from the list as it is
        // at that moment; the rate list changes with the file type.
        const wxString text = choice->GetString(static_cast<unsigned>(index));
        PointAt(Centre(choice));
        EXPECT_TRUE(guitest::PickItem(choice, text)) << id << " " << text;
        guitest::Pump();
    }

    // Types all five fields and reads back the first and the last one, which shows that the keys
    // reached the dialog from start to end.
    void Fill(const wxString& file, const char* length, const char* amplitude, const char* frequency,
              const char* channels)
    {
        TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_FILE"), file);
        TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_LEN"), length);
        TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_AMP"), amplitude);
        TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_FREQ"), frequency);
        TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_CH"), channels);
        EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue(), file);
        EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_CH")->GetValue(), channels);
    }

    bool WaitDone(int timeoutMs = 60000)
    {
        // The dialog is tested before its status because it may vanish while waiting. A run that
        // ends in "Failed." or "Stopped." uses up the whole timeout and gives false.
        return guitest::WaitFor([this] { return dialog && Status() == "Done."; }, timeoutMs);
    }

    wxWeakRef<SrcSigGen> dialog;
    // Collects over the whole test, across runs and dialogs; a test that checks a second run's
    // steps must clear it first.
    std::vector<int> progress;
    TempFolder dir{"siggen-dialog-"};
    // No test leaves a real file dialog or message box waiting.
    FakeChooser chooser;
    UnexpectedDialogGuard guard{nullptr};
};
} // namespace

// Needs no window because ReadJob is static: it takes the field texts and list indices, fills the
// job and returns the message to show, empty when the input is accepted.
TEST(SignalGeneratorFields, RefusedInputsAndTheJobRead)
{
    // Each row spoils one field and leaves the others valid. "inf" and "nan" do read as numbers,
    // so they get the range message and not the one about numbers. 7000 dB would be a factor of
    // 10^350, more than a double can hold. 1001 channels are within the general limit of 1024 and
    // are refused only for type 4, DSD.
    const struct
    {
        const char *file, *length, *amplitude, *frequency, *channels;
        int type;
        const char* message;
    } refused[] = {
        {"", "1", "0", "1000", "2", 0, "No destination file specified.\n"},
        {"/tmp/folder/", "1", "0", "1000", "2", 0, "No destination file specified.\n"},
        {"/tmp/a|b.wav", "1", "0", "1000", "2", 0, "Path contains invalid characters.\n"},
        {"t.wav", "long", "0", "1000", "2", 0, "Invalid length. It has to be a number.\n"},
        {"t.wav", "", "0", "1000", "2", 0, "Invalid length. It has to be a number.\n"},
        {"t.wav", "1", "loud", "1000", "2", 0, "Invalid amplitude. It has to be a number.\n"},
        {"t.wav", "1", "0", "high", "2", 0, "Invalid frequency. It has to be a number.\n"},
        {"t.wav", "1", "0", "1000", "2.5", 0, "Invalid number of channels. It has to be an integer.\n"},
        // The command line's ranges.
        {"t.wav", "-1", "0", "1000", "2", 0, "Length must be a number of seconds from 0 to 86400.\n"},
        {"t.wav", "inf", "0", "1000", "2", 0, "Length must be a number of seconds from 0 to 86400.\n"},
        {"t.wav", "1e9", "0", "1000", "2", 0, "Length must be a number of seconds from 0 to 86400.\n"},
        {"t.wav", "1", "0", "nan", "2", 0, "Frequency must be a finite number.\n"},
        {"t.wav", "1", "7000", "1000", "2", 0, "Amplitude must be a finite number of dB.\n"},
        {"t.wav", "1", "0", "1000", "0", 0, "Number of channels must be from 1 to 1024.\n"},
        {"t.wav", "1", "0", "1000", "100000", 3, "Number of channels must be from 1 to 1024.\n"},
        {"t.dff", "1", "0", "1000", "1001", 4, "Number of channels must be from 1 to 1000 in DSD mode.\n"},
    };
    for (const auto& e : refused)
    {
        // A new input for each row, so that nothing carries over from the one before.
        SrcSigGenInput in;
        in.file = e.file;
        in.length = e.length;
        in.amplitude = e.amplitude;
        in.frequency = e.frequency;
        in.channels = e.channels;
        in.fileType = e.type;
        SrcSigGenJob job;
        EXPECT_EQ(SrcSigGen::ReadJob(in, job), e.message) << e.file << " " << e.length << " " << e.channels;
    }

    SrcSigGenInput in;
    in.file = "/tmp/tone.txt";
    in.length = "2.5";
    in.amplitude = "-6";
    in.frequency = "440";
    in.channels = "3";
    in.fileType = 1;
    in.numberFormat = 1;
    in.sampleRate = 5;
    SrcSigGenJob job;
    ASSERT_EQ(SrcSigGen::ReadJob(in, job), "");
    EXPECT_EQ(job.path, "/tmp/tone.aiff") << "the type's extension; the field itself is left alone";
    EXPECT_FALSE(job.dsd);
    // This is libsndfile's SF_FORMAT_AIFF, 0x020000, combined with SF_FORMAT_PCM_24, 0x0003.
    EXPECT_EQ(job.format.format, 0x020003);
    EXPECT_EQ(job.format.samplerate, 192000);
    EXPECT_EQ(job.format.channels, 3);
    // -6 dB is 10^(-6 / 20) = 0.50119 of full scale.
    EXPECT_NEAR(job.amplitude, 0.5011872336272722, 1e-15);
    EXPECT_EQ(job.lengthSeconds, 2.5);
    in.fileType = 4;
    // The rate index counts within the list of the file type: 5 meant 192000 Hz among the PCM
    // rates, and 1 means 5644800 Hz among the two DSD rates.
    in.sampleRate = 1;
    ASSERT_EQ(SrcSigGen::ReadJob(in, job), "");
    EXPECT_TRUE(job.dsd);
    EXPECT_EQ(job.dsdRate, 5644800);
    EXPECT_EQ(job.path, "/tmp/tone.dff");

    const char* extensions[] = {"wav", "aiff", "au", "raw", "dff", "wav", "wav"};
    // -1 is what a choice without a selection gives, and 5 is one past the last type; both fall
    // back to wav.
    const int types[] = {0, 1, 2, 3, 4, -1, 5};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(SrcSigGen::ExtensionOf(types[i]), extensions[i]) << types[i];
    EXPECT_EQ(SrcSigGen::WildcardOf(2), "Sun Audio(*.au)|*.au;");
    EXPECT_EQ(SrcSigGen::WildcardOf(-1), "Microsoft Wave (*.wav)|*.wav;");
}

// Follows the dialog's fields through a change to DSDIFF and back, then through the file chooser.
TEST_F(SignalGeneratorDialog, FileTypesChangeExtensionFormatsAndRates)
{
    Open();
    wxChoice* type = Control<wxChoice>("ID_CHOICE_FF");
    wxChoice* format = Control<wxChoice>("ID_CHOICE_NF");
    wxChoice* rate = Control<wxChoice>("ID_CHOICE_SR");
    ASSERT_EQ(type->GetCount(), 5u);
    EXPECT_EQ(type->GetString(4), "DSDIFF (dff)");
    EXPECT_EQ(type->GetSelection(), 0);
    EXPECT_EQ(format->GetSelection(), 2);
    EXPECT_EQ(rate->GetSelection(), 3);
    EXPECT_EQ(rate->GetStringSelection(), "96.0 kHz");
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    EXPECT_TRUE(guitest::SaveScreenshot(dialog.get(), "signal-generator"));

    TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_FILE"), "tone.wav");
    Choose("ID_CHOICE_FF", 4);
    EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue(), "tone.dff");
    EXPECT_FALSE(format->IsEnabled());
    // DSDIFF has no number format to choose, so the list is left without a selection as well as
    // disabled.
    EXPECT_EQ(format->GetSelection(), wxNOT_FOUND);
    ASSERT_EQ(rate->GetCount(), 2u);
    EXPECT_EQ(rate->GetString(0), "2.8224 MHz");
    EXPECT_EQ(rate->GetString(1), "5.6448 MHz");
    EXPECT_EQ(rate->GetSelection(), 0);
    EXPECT_EQ(dialog->GetExtension(), "dff");
    EXPECT_EQ(dialog->GetWildcard(), "DSDIFF (*.dff)|*.dff;");
    EXPECT_TRUE(guitest::SaveScreenshot(dialog.get(), "signal-generator-dsdiff"));

    Choose("ID_CHOICE_FF", 0);
    EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue(), "tone.wav");
    EXPECT_TRUE(format->IsEnabled());
    // Coming back from DSDIFF selects the float format, not the start selection, which
    // AWavToneIsMeasured shows to be 32-bit PCM.
    EXPECT_EQ(format->GetStringSelection(), "32 bit float");
    ASSERT_EQ(rate->GetCount(), 8u);
    EXPECT_EQ(rate->GetStringSelection(), "96.0 kHz");

    // Browse: the chosen file gets the type's extension.
    chooser.Answer(dir / "picked.snd");
    Click(Control<wxWindow>("ID_BUTTON_BROWSE"));
    EXPECT_TRUE(guitest::WaitFor([&] { return Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue() != "tone.wav"; }));
    EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue(), dir / "picked.wav");
    ASSERT_EQ(chooser.calls.size(), 1u);
    EXPECT_EQ(chooser.calls[0].title, "Set Destination File");
    EXPECT_EQ(chooser.calls[0].wildcard, "Microsoft Wave (*.wav)|*.wav;");
    // One that names a path with a forbidden character is not taken.
    chooser.Answer(dir / "bad<name.wav");
    Click(Control<wxWindow>("ID_BUTTON_BROWSE"));
    // The field is expected to stay as it is, so the recorded second call is the only sign to wait
    // for.
    EXPECT_TRUE(guitest::WaitFor([&] { return chooser.calls.size() == 2; }));
    EXPECT_EQ(Control<wxTextCtrl>("ID_TEXTCTRL_FILE")->GetValue(), dir / "picked.wav");
}

TEST_F(SignalGeneratorDialog, AWavToneIsMeasured)
{
    Open();
    const std::string path = dir / "tone.wav";
    Fill(dir / "tone", "1", "-6", "997", "2"); // the extension comes from the file type
    Click(Control<wxWindow>("ID_BUTTON_GEN"));
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    EXPECT_FALSE(dialog->IsRunning());
    // The last value, -1, is not a percentage: it marks the end of the run.
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, -1}));
    EXPECT_TRUE(guitest::SaveScreenshot(dialog.get(), "signal-generator-done"));

    // 32-bit PCM at 96 kHz, the dialog's start values; the length rounded up to whole blocks.
    const Pcm f = ReadPcm(path);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_32);
    EXPECT_EQ(f.info.samplerate, 96000);
    EXPECT_EQ(f.info.channels, 2);
    // 96000 / 4096 is 23.4 blocks, so 24 are written, 98304 frames.
    EXPECT_EQ(f.info.frames, 24 * 4096);
    const sinefit::Fit fit = sinefit::FitSine(f.channel0.data(), 0, f.channel0.size(), 96000, 997.0);
    EXPECT_NEAR(fit.amplitude, 0.5011872336272722, 1e-6);
    // The residual is what remains after the fitted sine is taken away, so this limits noise and
    // distortion, which the amplitude alone would not reveal.
    EXPECT_LT(fit.residualRms, 1e-6);
    // The measurement is handed 990 Hz and must arrive at 997 from the samples.
    EXPECT_NEAR(sinefit::MeasureFrequency(f.channel0.data(), f.channel0.size(), 96000, 990.0), 997.0, 1e-6);
}

// Runs the generator into a 1-bit file, unpacks the bits and fits a sine to them directly.
TEST_F(SignalGeneratorDialog, ADsdiffToneIsDecodedAndMeasured)
{
    Open();
    Choose("ID_CHOICE_FF", 4);
    const std::string path = dir / "tone.dff";
    Fill(path, "0.25", "-6", "1000", "1");
    Click(Control<wxWindow>("ID_BUTTON_GEN"));
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress.back(), -1);

    QDspDffFile f;
    ASSERT_EQ(f.OpenRead(path.c_str()), 0);
    EXPECT_EQ(f.GetSampleRate(), 2822400u);
    ASSERT_EQ(f.GetChannelCount(), 1);
    const uint64_t byteFrames = f.GetByteFrameCount();
    // 0.25 s are 705600 bits, or 172.3 blocks; 172 blocks make 704512 bits, which is 88064 bytes.
    // The integer division does the rounding down, so the order of the factors matters. The WAV
    // run rounds up instead.
    EXPECT_EQ(byteFrames * 8, 2822400u / 4 / 4096 * 4096) << "whole blocks, rounded down";
    // One byte per byte frame is enough only because the file has a single channel, as asserted
    // above.
    std::vector<unsigned char> bytes(static_cast<size_t>(byteFrames));
    ASSERT_EQ(f.ReadDsd(bytes.data(), byteFrames), 0);
    // Each bit becomes a sample of its own, 8 to a byte, so the fit runs at the full bit rate of
    // 2822400 Hz.
    std::vector<double> bits(static_cast<size_t>(byteFrames * 8));
    for (size_t k = 0; k < bits.size(); ++k)
        bits[k] = tones::DsdBit(bytes.data(), 1, 0, k);
    const sinefit::Fit fit = sinefit::FitSine(bits.data(), 0, bits.size(), 2822400, 1000.0);
    // The modulator's signal gain is one half: full scale in is 50 % modulation.
    EXPECT_NEAR(fit.amplitude, 0.5 * 0.5011872336272722, 0.001);
    EXPECT_NEAR(sinefit::MeasureFrequency(bits.data(), bits.size(), 2822400, 990.0), 1000.0, 0.05);
}

// Stop ends a run cut short without a file: the cut-short file is removed, the earlier file of
// the name stays as it was, and the dialog says "Stopped.".
TEST_F(SignalGeneratorDialog, StopRemovesTheCutShortFileAndKeepsTheEarlierOne)
{
    Open();
    const std::string path = dir / "long.wav";
    ASSERT_TRUE(PutFileBytes(path, kEarlier));
    Fill(path, "3600", "-1", "1000", "1"); // an hour: far longer than the test waits
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")), ExpectReplace(path, wxID_YES));
    // Checked right after the click: the run starts within the handling of the button, once the
    // question is answered.
    ASSERT_TRUE(dialog->IsRunning());
    EXPECT_EQ(Status(), "0 %");
    EXPECT_FALSE(Enabled("ID_BUTTON_GEN"));
    EXPECT_TRUE(Enabled("ID_BUTTON_STOP"));
    EXPECT_TRUE(guitest::SaveScreenshot(dialog.get(), "signal-generator-running"));
    // Ensures that there is a partly written file to remove when Stop is clicked.
    ASSERT_TRUE(WaitForData(dir, "long.wav"));

    // Generate while a run goes on starts nothing (the button is disabled; its event does nothing).
    wxCommandEvent again(wxEVT_BUTTON, XRCID("ID_BUTTON_GEN"));
    // A disabled button ignores clicks, so the event is sent to the dialog directly to reach its
    // handler.
    dialog->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(dialog->IsRunning());

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Click(Control<wxWindow>("ID_BUTTON_STOP"));
    // No waiting here: the worker must already have ended when the click returns.
    EXPECT_FALSE(dialog->IsRunning()) << "Stop waits for the worker";
    EXPECT_EQ(Status(), "Stopped.");
    // The worker's closing event may still be queued after Stop has returned. It has to be let
    // through before the status is checked again, or a late change of the text would be missed.
    ASSERT_TRUE(guitest::WaitFor([this] { return !progress.empty() && progress.back() == -1; }));
    guitest::Pump();
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(Status(), "Stopped.") << "the worker's end does not turn it into Done.";
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
    EXPECT_LT(progress.size(), 3u) << "not even a tenth was done";
    EXPECT_NE(log.find("The signal generator was stopped; \"" + path + "\" was not kept."), std::string::npos) << log;
    EXPECT_TRUE(guitest::SaveScreenshot(dialog.get(), "signal-generator-stopped"));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"long.wav"}) << "no temporary file left";
    EXPECT_TRUE(FileBytes(path) == kEarlier);

    // The next run works and, answered Yes, replaces the file whole.
    progress.clear();
    // Only the length is retyped; the other fields keep their values from the stopped run.
    TypeInto(Control<wxTextCtrl>("ID_TEXTCTRL_LEN"), "0");
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")), ExpectReplace(path, wxID_YES));
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(progress, std::vector<int>{-1}) << "a length of 0: done at once, no progress step";
    const Pcm f = ReadPcm(path);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.info.frames, 0);
}

// An existing file is replaced only when the question is answered Yes; No starts nothing.
TEST_F(SignalGeneratorDialog, AnExistingFileIsReplacedOnlyAfterYes)
{
    Open();
    const std::string path = dir / "keep.wav";
    ASSERT_TRUE(PutFileBytes(path, kEarlier));
    // Typed without an extension, while the question must name keep.wav: the type's extension has
    // to be added before the dialog looks for an existing file.
    Fill(dir / "keep", "0.1", "-6", "997", "1");
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")), ExpectReplace(path, wxID_NO));
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(FileBytes(path) == kEarlier);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"keep.wav"});

    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")), ExpectReplace(path, wxID_YES));
    ASSERT_TRUE(WaitDone());
    const Pcm f = ReadPcm(path);
    ASSERT_TRUE(f.ok);
    // 9600 frames are 2.3 blocks of 4096, so 3 blocks are written, 12288 frames.
    EXPECT_EQ(f.info.frames, 3 * 4096) << "0.1 s at 96 kHz in whole blocks";
    const sinefit::Fit fit = sinefit::FitSine(f.channel0.data(), 0, f.channel0.size(), 96000, 997.0);
    EXPECT_NEAR(fit.amplitude, 0.5011872336272722, 1e-6);
}

TEST_F(SignalGeneratorDialog, ClosingDuringARunStopsTheWorkerAndRemovesTheFile)
{
    // Each way of closing gets a dialog and a file name of its own, since the dialog of the round
    // before has destroyed itself.
    for (const char* way : {"button", "box", "escape"})
    {
        Open();
        const std::string path = dir / (std::string(way) + ".wav");
        Fill(path, "3600", "0", "1000", "1");
        Click(Control<wxWindow>("ID_BUTTON_GEN"));
        ASSERT_TRUE(WaitForData(dir, std::string(way) + ".wav"));
        testing::internal::CaptureStdout();
        // way is a plain character pointer; comparing it with a std::string compares the text and
        // not the addresses.
        if (way == std::string("box"))
            dialog->Close(); // what the window manager does for the close box
        else if (way == std::string("escape"))
            Keys(Control<wxWindow>("ID_TEXTCTRL_LEN"), [](wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); });
        else
            Click(Control<wxWindow>("wxID_CANCEL"));
        ASSERT_TRUE(guitest::WaitFor([&] { return !dialog; })) << way << ": the dialog destroys itself";
        // The captured text is dropped, but it must be fetched: only one capture of stdout may be
        // active, and the next round starts another.
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(SrcThePreferences().HasEntry("winpos/sig-gen-x"));
        EXPECT_TRUE(FolderEntries(dir.Path()).empty()) << way << ": the cut-short file is removed";
        // Removes the saved position so that the next round's check can be met only by its own
        // dialog.
        SrcThePreferences().DeleteGroup("winpos");
    }
}

// Goes through the failures in the order in which a run meets them: reading the fields, opening
// the file, starting the thread. The same dialog is used throughout, so each step also shows that
// the one before left it usable.
TEST_F(SignalGeneratorDialog, FailuresAreToldAndLeaveTheDialogIdle)
{
    Open();
    // A field that does not read: told, nothing made.
    Fill(dir / "x.wav", "-5", "0", "1000", "2");
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")),
                  ExpectMessage("Length must be a number of seconds from 0 to 86400.\n"));
    EXPECT_EQ(FileSize(dir / "x.wav"), -1) << "no file before the values are accepted";

    // A generator that cannot open its file.
    Fill(dir / "missing/x.wav", "1", "0", "1000", "2");
    testing::internal::CaptureStderr();
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")), ExpectMessage("Couldn't create signal generator (1)."));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(dialog->IsRunning());

    // A worker thread that cannot be started.
    Fill(dir / "x.wav", "1", "0", "1000", "2");
    testing::internal::CaptureStderr();
    // Set immediately before the click, so that no other thread creation uses up the refusal.
    g_refuseNextThread = true;
    wxTEST_DIALOG(Click(Control<wxWindow>("ID_BUTTON_GEN")),
                  ExpectMessage("Couldn't start the signal generator's thread."));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(g_refuseNextThread) << "the refused creation was the worker's";
    EXPECT_NE(log.find("The signal generator's thread could not be started."), std::string::npos) << log;
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));

    // The dialog is idle and the next run works.
    Click(Control<wxWindow>("ID_BUTTON_GEN"));
    // The click above is made without an answer to a replace question, so the refused start must
    // have left no x.wav behind.
    ASSERT_TRUE(WaitDone());
    EXPECT_TRUE(ReadPcm(dir / "x.wav").ok);
}

TEST_F(SignalGeneratorDialog, AFileThatCannotBeWrittenEndsInFailedNotDone)
{
    Open();
    const std::string path = dir / "full.wav";
    // 10 s are rounded up to 235 blocks, 962560 frames of 2 x 4 bytes, so the run is bound to pass
    // the limit set below.
    Fill(path, "10", "0", "1000", "2"); // 7.7 MB
    // A disk that is full after 1 MB: writes beyond it fail instead of ending the process.
    std::string log;
    {
        // The limit belongs to this block only, so that it is gone before the checks that follow.
        FileSizeLimit full(1 << 20);
        ASSERT_TRUE(full.Ok());
        testing::internal::CaptureStderr();
        // The message comes when the worker fails, some time after the click, so the wait has to
        // be inside the expectation too. The extra parentheses keep the comma from splitting the
        // macro's argument. Waiting for "Done." as well lets a wrong ending fail at once instead
        // of after a minute.
        wxTEST_DIALOG((Click(Control<wxWindow>("ID_BUTTON_GEN")),
                       guitest::WaitFor([&] { return Status() == "Failed." || Status() == "Done."; }, 60000)),
                      ExpectMessage("Writing the signal to \"" + path + "\" failed."));
        log = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(Status(), "Failed.");
    EXPECT_NE(log.find("Writing the signal to \"" + path + "\" failed."), std::string::npos) << log;
    EXPECT_TRUE(Enabled("ID_BUTTON_GEN"));
    EXPECT_FALSE(Enabled("ID_BUTTON_STOP"));
}

TEST_F(SignalGeneratorDialog, AMissingResourceShowsAnError)
{
    UnloadResource("signalgenerator.xrc");
    testing::internal::CaptureStderr();
    // Made directly and not through Open, which asserts that the dialog is loaded. The fixture's
    // own reference stays null, so TearDown has nothing to destroy.
    SrcSigGen* broken = new SrcSigGen(nullptr);
    testing::internal::GetCapturedStderr();
    wxWeakRef<SrcSigGen> ref(broken);
    EXPECT_FALSE(broken->IsLoaded());
    // Starts as true, so the check below passes only if Show was really called and returned false.
    bool shown = true;
    wxTEST_DIALOG(shown = broken->Show(), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(guitest::WaitFor([&] { return !ref; })) << "it destroys itself";
    ASSERT_TRUE(LoadResource("signalgenerator.xrc"));
}
