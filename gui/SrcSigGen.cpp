/*
 * Runs the signal generator dialog: the controls are read into an input, checked and turned into a
 * job, and the job is handed to a worker thread that writes the file. The worker reports through
 * progress events, where a negative value means the end. One worker exists at a time, and the
 * worker pointer is non-null exactly while it has not been collected by StopWorker. Stop, the end
 * of a run, shutdown and the destructor all go through StopWorker, which waits for the thread
 * before closing the file.
 */
#include "SrcSigGen.h"

#include <cmath>
#include <iterator>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "QDspSignalSettings.h"
#include "SrcFileChooser.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"
#include "SrcSigGenWorker.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

namespace
{
const char* const kResource = "SignalGenerator";
// The key under which the window position is both saved and restored.
const char* const kPlace = "sig-gen";
const int kBlockFrames = 4096;

// Indexed by the item of the file type choice, so the rows must keep the order of its items.
const struct
{
    int major;
    const char* extension;
    const char* wildcard;
} kFileTypes[SrcSigGen::FILE_TYPES] = {
    {0x010000, "wav", "Microsoft Wave (*.wav)|*.wav;"},
    {0x020000, "aiff", "Audio Interchange File Format (*.aiff)|*.aiff;"},
    {0x030000, "au", "Sun Audio(*.au)|*.au;"},
    {0x040000, "raw", "Headerless (*.raw)|*.raw;"},
    {0x0FF10000, "dff", "DSDIFF (*.dff)|*.dff;"},
};
// 16-, 24- and 32-bit PCM, 32- and 64-bit float.
const int kSubtypes[] = {0x0002, 0x0003, 0x0004, 0x0006, 0x0007};
// Runs parallel to kPcmRateTexts: entry i is the rate behind text i, so both must change together.
const int kPcmRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
const char* const kPcmRateTexts[] = {"44.1 kHz",  "48.0 kHz",  "88.2 kHz",  "96.0 kHz",
                                     "176.4 kHz", "192.0 kHz", "352.8 kHz", "384.0 kHz"};
// Item 0 stands for 2822400 and item 1 for 5644800, as ReadJob maps them.
const char* const kDsdRateTexts[] = {"2.8224 MHz", "5.6448 MHz"};

// A choice without a selection gives -1, which would index outside kFileTypes; it becomes type 0,
// wav.
int KnownFileType(int fileType)
{
    return fileType >= 0 && fileType < SrcSigGen::FILE_TYPES ? fileType : 0;
}

// Messages of the dialog: the toolkit's caption, OK, centred, no parent.
void Tell(const wxString& text)
{
    wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SrcSigGen, wxDialog)
    EVT_BUTTON(wxID_CANCEL, SrcSigGen::OnClose)
    EVT_BUTTON(XRCID("ID_BUTTON_BROWSE"), SrcSigGen::OnBrowse)
    EVT_CHOICE(XRCID("ID_CHOICE_FF"), SrcSigGen::OnFileType)
    EVT_BUTTON(XRCID("ID_BUTTON_GEN"), SrcSigGen::OnGenerate)
    EVT_BUTTON(XRCID("ID_BUTTON_STOP"), SrcSigGen::OnStop)
    EVT_COMMAND(SrcSigGenWorker::PROGRESS_EVENT_ID, SrcEvtSigGenProgress, SrcSigGen::OnProgress)
    // The close box closes, whatever buttons the resource has.
    EVT_CLOSE(SrcSigGen::OnCloseWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    SrcSigGen::SrcSigGen(wxWindow* parent)
{
    // An early return leaves the dialog unusable; Show checks loaded and reports it.
    if (!SrcXrc::LoadDialog(this, parent, kResource))
        return;
    sampleRateChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_SR", kResource);
    numberFormatChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_NF", kResource);
    fileTypeChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_FF", kResource);
    fileText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_FILE", kResource);
    statusText = SrcXrc::Find<wxStaticText>(this, "ID_TEXT_STATUS", kResource);
    lengthText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_LEN", kResource);
    amplitudeText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_AMP", kResource);
    frequencyText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_FREQ", kResource);
    channelsText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_CH", kResource);
    bool buttons = true;
    // Find stands before the && so that every id is looked up, even after one was missing.
    for (const char* id : {"ID_BUTTON_GEN", "ID_BUTTON_STOP", "ID_BUTTON_BROWSE", "wxID_CANCEL"})
        buttons = SrcXrc::Find<wxButton>(this, id, kResource) && buttons;
    loaded = sampleRateChoice && numberFormatChoice && fileTypeChoice && fileText && statusText && lengthText &&
             amplitudeText && frequencyText && channelsText && buttons;
    if (!loaded)
        return;

    // This item must land at index 4, the dff row of kFileTypes, so the resource has to supply
    // exactly the four others before it.
    fileTypeChoice->Append("DSDIFF (dff)");
    // Item 2 is 32-bit PCM; rate item 3 is 96 kHz.
    numberFormatChoice->SetSelection(2);
    sampleRateChoice->SetSelection(3);
    fileTypeChoice->SetSelection(0);
    SetEscapeId(wxID_CANCEL);
    RestoreWindowPosition(this, kPlace, true);
}

// The worker was given a pointer to this dialog, so it must have ended before the dialog goes.
// Setting closing first keeps StopWorker from opening a message box here.
SrcSigGen::~SrcSigGen()
{
    closing = true;
    StopWorker();
}

bool SrcSigGen::Show(bool show)
{
    if (show && !loaded)
    {
        wxMessageBox("The signal generator could not be shown: its resource \"SignalGenerator\" is missing or "
                     "incomplete.",
                     "Error", wxOK | wxICON_ERROR, GetParent());
        // The dialog disposes of itself here, so a caller that gets false must not go on using it.
        Destroy();
        return false;
    }
    return wxDialog::Show(show);
}

wxString SrcSigGen::WildcardOf(int fileType)
{
    return kFileTypes[KnownFileType(fileType)].wildcard;
}

wxString SrcSigGen::ExtensionOf(int fileType)
{
    return kFileTypes[KnownFileType(fileType)].extension;
}

wxArrayString SrcSigGen::RateTexts(int fileType)
{
    wxArrayString texts;
    if (fileType == FILE_TYPE_DSDIFF)
        for (const char* t : kDsdRateTexts)
            texts.Add(t);
    else
        for (const char* t : kPcmRateTexts)
            texts.Add(t);
    return texts;
}

// Falls back to the wav row when the choice was not found in the resource.
wxString SrcSigGen::GetWildcard() const
{
    return WildcardOf(fileTypeChoice ? fileTypeChoice->GetSelection() : 0);
}

wxString SrcSigGen::GetExtension() const
{
    return ExtensionOf(fileTypeChoice ? fileTypeChoice->GetSelection() : 0);
}

// Turns the raw texts and selections into a job and returns an empty string, or returns the
// message for the first check that fails. On refusal the job may be partly filled and must not be
// used. It works from the input alone and touches no control.
wxString SrcSigGen::ReadJob(const SrcSigGenInput& input, SrcSigGenJob& job)
{
    // A path that names only a folder, such as out/, has an empty name and is refused here.
    if (wxFileName(input.file).GetName().empty())
        return "No destination file specified.\n";
    if (!IsValidPath(input.file))
        return "Path contains invalid characters.\n";
    job.path = input.file;
    // The file type decides the extension, whatever was typed.
    ForceExtension(job.path, ExtensionOf(input.fileType));

    QDspSignalSettings signal;
    if (!input.length.ToDouble(&signal.lengthSeconds))
        return "Invalid length. It has to be a number.\n";
    if (!input.amplitude.ToDouble(&signal.amplitudeDb))
        return "Invalid amplitude. It has to be a number.\n";
    if (!input.frequency.ToDouble(&signal.frequency))
        return "Invalid frequency. It has to be a number.\n";
    long channels = 0;
    if (!input.channels.ToLong(&channels, 10))
        return "Invalid number of channels. It has to be an integer.\n";

    job.dsd = input.fileType == FILE_TYPE_DSDIFF;
    // The selection indexes the DSD rates here and the PCM rates below; anything but item 1, also
    // no selection, gives the lower DSD rate.
    job.dsdRate = input.sampleRate == 1 ? 5644800 : 2822400;
    const bool knownRate = input.sampleRate >= 0 && input.sampleRate < static_cast<int>(std::size(kPcmRates));
    // Computed for DSD jobs too, but there it only reaches job.format, which InitDsd is not given.
    const int pcmRate = kPcmRates[knownRate ? input.sampleRate : 0];
    signal.dsd = job.dsd;
    signal.sampleRate = job.dsd ? job.dsdRate : pcmRate;
    signal.channels = channels;
    // The command line's ranges, before any file is made.
    const int refused = signal.Check();
    if (refused != QDspSignalSettings::SIGNAL_OK)
        return wxString::FromUTF8(QDspSignalSettings::GetErrorText(refused).c_str()) + "\n";

    job.channels = static_cast<int>(channels);
    job.frequency = signal.frequency;
    job.lengthSeconds = signal.lengthSeconds;
    // Decibels to a linear factor: 0 dB gives 1.0, -20 dB gives 0.1, and -6 dB about 0.5.
    job.amplitude = std::pow(10.0, signal.amplitudeDb / 20.0);
    const bool knownFormat = input.numberFormat >= 0 && input.numberFormat < static_cast<int>(std::size(kSubtypes));
    job.format = QDspSinkFormat();
    job.format.samplerate = pcmRate;
    job.format.channels = job.channels;
    // The container and the sample format share one code: wav with item 2 gives 0x010000 | 0x0004
    // = 0x010004. With no selection, item 3 (32-bit float) is used.
    job.format.format =
        kFileTypes[KnownFileType(input.fileType)].major | kSubtypes[knownFormat ? input.numberFormat : 3];
    job.format.vbrQuality = 0.5f;
    return wxString();
}

// Uses the controls without null checks, so it needs a dialog that loaded completely.
SrcSigGenInput SrcSigGen::ReadInput() const
{
    SrcSigGenInput input;
    input.file = fileText->GetValue();
    input.length = lengthText->GetValue();
    input.amplitude = amplitudeText->GetValue();
    input.frequency = frequencyText->GetValue();
    input.channels = channelsText->GetValue();
    input.fileType = fileTypeChoice->GetSelection();
    input.numberFormat = numberFormatChoice->GetSelection();
    input.sampleRate = sampleRateChoice->GetSelection();
    return input;
}

void SrcSigGen::EnableButton(const char* buttonId, bool enable)
{
    if (wxButton* button = SrcXrc::Find<wxButton>(this, buttonId, kResource))
        button->Enable(enable);
}

void SrcSigGen::SetStatus(const wxString& text)
{
    statusText->SetLabel(text);
}

// Adapts the rest of the dialog to the new type. The number format and the rate go back to
// defaults at every change, since an item number means a different rate in the other list.
void SrcSigGen::OnFileType(wxCommandEvent&)
{
    const int type = fileTypeChoice->GetSelection();
    wxString path = fileText->GetValue();
    if (!path.empty())
    {
        ForceExtension(path, ExtensionOf(type));
        // ChangeValue sets the text without sending a text event.
        fileText->ChangeValue(path);
    }
    const bool dsd = type == FILE_TYPE_DSDIFF;
    numberFormatChoice->Enable(!dsd);
    // DSD has no number format to choose, so the selection is cleared; PCM types start at 32-bit
    // float.
    numberFormatChoice->SetSelection(dsd ? wxNOT_FOUND : 3);
    sampleRateChoice->Set(RateTexts(type));
    // Set has replaced the items and dropped the selection, so one is made again: 2.8224 MHz or
    // 96.0 kHz.
    sampleRateChoice->SetSelection(dsd ? 0 : 3);
}

void SrcSigGen::OnBrowse(wxCommandEvent&)
{
    const SrcFileChoice chosen = SrcFileChooser::ChooseFile(this, "Set Destination File", wxString(), wxString(),
                                                            GetWildcard(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chosen.result != wxID_OK)
        return;
    wxString path = chosen.path;
    ForceExtension(path, GetExtension());
    // A path that fails the check leaves the field as it was.
    if (IsValidPath(path))
        fileText->ChangeValue(path);
}

void SrcSigGen::OnGenerate(wxCommandEvent&)
{
    // A run that has not been collected yet keeps a second one from starting.
    if (worker)
        return;
    SrcSigGenJob job;
    const wxString refused = ReadJob(ReadInput(), job);
    if (!refused.empty())
    {
        Tell(refused);
        return;
    }

    // Kept in a local until the thread runs, so each failure path below can delete it and
    // StopWorker never waits for a thread that did not start.
    SrcSigGenWorker* next = new SrcSigGenWorker(this);
    SrcMultiBytePath path;
    const char* target = path.Convert(job.path);
    const int result =
        job.dsd ? next->InitDsd(1, target, job.dsdRate, job.frequency, job.lengthSeconds, job.channels, job.amplitude,
                                kBlockFrames)
                : next->InitPcm(target, job.format, job.frequency, job.lengthSeconds, job.amplitude, kBlockFrames);
    // Initialisation comes before the thread is created, so a failure here needs no thread to be
    // stopped.
    if (result != QDspSignalGenerator::SIGGEN_OK)
    {
        delete next;
        Tell(wxString::Format("Couldn't create signal generator (%i).", result));
        return;
    }
    if (next->Create() != wxTHREAD_NO_ERROR || next->Run() != wxTHREAD_NO_ERROR)
    {
        // A thread that never ran can be deleted at once; a created one is never left waiting.
        delete next;
        SrcLogMessage("The signal generator's thread could not be started.", SRC_LOG_ERROR);
        Tell("Couldn't start the signal generator's thread.");
        return;
    }
    worker = next;
    workerPath = job.path;
    // Clears the result of the run before, which OnProgress would otherwise show at the end of
    // this one.
    workerFailed = false;
    EnableButton("ID_BUTTON_GEN", false);
    EnableButton("ID_BUTTON_STOP", true);
    SetStatus("0 %");
}

// Ends the current run and collects its result; without a worker it does nothing, so it may be
// called again. It blocks the GUI thread until the worker has returned.
void SrcSigGen::StopWorker()
{
    SrcSigGenWorker* running = worker;
    if (!running)
        return;
    // Cleared first, so a further call finds no worker and cannot wait for or delete the same one
    // twice.
    worker = nullptr;
    running->RequestStop();
    // Close and delete must follow Wait: until then the thread may still be using the generator.
    running->Wait();
    // The file is finished here, on the GUI thread, so a failed write or close is told.
    const bool written = running->Close();
    delete running;
    if (written)
        return;
    // A full disk must not end in "Done.".
    workerFailed = true;
    SrcLogMessage("Writing the signal to \"" + workerPath + "\" failed.", SRC_LOG_ERROR);
    // While the dialog is closing, the failure goes to the log only.
    if (!closing)
        Tell("Writing the signal to \"" + workerPath + "\" failed.");
}

// Ends a run without destroying the dialog; closing stays set, so later failures are only logged
// as well.
void SrcSigGen::StopForShutdown()
{
    closing = true;
    StopWorker();
}

void SrcSigGen::OnStop(wxCommandEvent&)
{
    // Only Stop is switched here; Generate is enabled again by OnProgress when it gets a negative
    // value.
    EnableButton("ID_BUTTON_STOP", false);
    StopWorker();
}

void SrcSigGen::OnProgress(wxCommandEvent& event)
{
    // Values from 0 up are percentages; a negative one ends the run.
    if (event.GetInt() >= 0)
    {
        SetStatus(wxString::Format("%i %%", event.GetInt()));
        return;
    }
    // After OnStop the worker is already gone and this does nothing; workerFailed still holds that
    // run's outcome.
    StopWorker();
    EnableButton("ID_BUTTON_GEN", true);
    EnableButton("ID_BUTTON_STOP", false);
    SetStatus(workerFailed ? "Failed." : "Done.");
}

void SrcSigGen::CloseDialog()
{
    closing = true;
    // The position must be saved while the window still exists. A running worker is stopped later,
    // by the destructor.
    SaveWindowPosition(this, kPlace);
    Destroy();
}

void SrcSigGen::OnClose(wxCommandEvent&)
{
    CloseDialog();
}

void SrcSigGen::OnCloseWindow(wxCloseEvent&)
{
    // The event is not skipped, so the toolkit's own close handling does not run as well.
    CloseDialog();
}
