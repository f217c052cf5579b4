/*
 * Turns the dialog's fields into a checked job and runs it on a worker thread that writes the
 * file. Generate reads the controls, validates them, asks before replacing a file, then creates,
 * initialises and starts the worker. Progress comes back as command events: a value from 0 up is a
 * percentage, a negative one means the run is over. Stop, the final event, shutdown and the
 * destructor all go through StopWorker, which waits for the thread, closes or discards the file
 * and leaves the outcome in two flags for the status text.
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
#include "SrcReplaceQuestion.h"
#include "SrcSigGenWorker.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

namespace
{
const char* const kResource = "SignalGenerator";
const char* const kPlace = "sig-gen";
// Block size handed to both kinds of generator, PCM and DSD.
const int kBlockFrames = 4096;

// Indexed by the selection in the file type choice, so the rows must keep the order of its
// entries; the constructor appends the entry for the last row. The major value is combined with a
// kSubtypes value in ReadJob.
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
// Runs parallel to kPcmRateTexts: the selected index of the text picks the rate here, so both must
// be changed together.
const int kPcmRates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
const char* const kPcmRateTexts[] = {"44.1 kHz",  "48.0 kHz",  "88.2 kHz",  "96.0 kHz",
                                     "176.4 kHz", "192.0 kHz", "352.8 kHz", "384.0 kHz"};
// The order is fixed by ReadJob, where index 1 means 5644800 and anything else 2822400.
const char* const kDsdRateTexts[] = {"2.8224 MHz", "5.6448 MHz"};

int KnownFileType(int fileType)
{
    // Nothing selected is wxNOT_FOUND (-1), which becomes row 0, wav, rather than an index outside
    // the table.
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
    if (!SrcXrc::LoadDialog(this, parent, kResource))
        return;
    m_sampleRateChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_SR", kResource);
    m_numberFormatChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_NF", kResource);
    m_fileTypeChoice = SrcXrc::Find<wxChoice>(this, "ID_CHOICE_FF", kResource);
    m_fileText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_FILE", kResource);
    m_statusText = SrcXrc::Find<wxStaticText>(this, "ID_TEXT_STATUS", kResource);
    m_lengthText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_LEN", kResource);
    m_amplitudeText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_AMP", kResource);
    m_frequencyText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_FREQ", kResource);
    m_channelsText = SrcXrc::Find<wxTextCtrl>(this, "ID_TEXTCTRL_CH", kResource);
    bool buttons = true;
    // Find stands before "&& buttons" so that it runs for every id and logs each missing button.
    // The stock name "wxID_CANCEL" resolves to the stock id itself.
    for (const char* id : {"ID_BUTTON_GEN", "ID_BUTTON_STOP", "ID_BUTTON_BROWSE", "wxID_CANCEL"})
        buttons = SrcXrc::Find<wxButton>(this, id, kResource) && buttons;
    m_loaded = m_sampleRateChoice && m_numberFormatChoice && m_fileTypeChoice && m_fileText && m_statusText &&
               m_lengthText && m_amplitudeText && m_frequencyText && m_channelsText && buttons;
    if (!m_loaded)
        return;

    // Has to precede any selection of DSDIFF, which is not expected among the resource's own
    // entries.
    m_fileTypeChoice->Append("DSDIFF (dff)");
    // By the tables above, these start values mean 32-bit PCM, 96 kHz and wav.
    m_numberFormatChoice->SetSelection(2);
    m_sampleRateChoice->SetSelection(3);
    m_fileTypeChoice->SetSelection(0);
    SetEscapeId(wxID_CANCEL);
    SrcRestoreWindowPosition(this, kPlace, true);
}

SrcSigGen::~SrcSigGen()
{
    // Set first so that a failed write is logged without a message box from a dialog being
    // destroyed. StopWorker then waits, so the thread cannot outlive the dialog it was given.
    m_closing = true;
    StopWorker();
}

bool SrcSigGen::Show(bool show)
{
    if (show && !m_loaded)
    {
        wxMessageBox("The signal generator could not be shown: its resource \"SignalGenerator\" is missing or "
                     "incomplete.",
                     "Error", wxOK | wxICON_ERROR, GetParent());
        // Destroy deletes the dialog, so it must have been made with new, and the caller must not
        // use it after a failed load.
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

wxString SrcSigGen::GetWildcard() const
{
    // Falls back to type 0 when the controls were not found.
    return WildcardOf(m_fileTypeChoice ? m_fileTypeChoice->GetSelection() : 0);
}

wxString SrcSigGen::GetExtension() const
{
    return ExtensionOf(m_fileTypeChoice ? m_fileTypeChoice->GetSelection() : 0);
}

wxString SrcSigGen::ReadJob(const SrcSigGenInput& input, SrcSigGenJob& job)
{
    // The result is an empty text when the input is accepted, else the message to show. On refusal
    // the job may be partly filled and must not be used. A path that ends in a separator, such as
    // "/tmp/", has no name and stops here.
    if (wxFileName(input.file).GetName().empty())
        return "No destination file specified.\n";
    if (!SrcIsValidPath(input.file))
        return "Path contains invalid characters.\n";
    job.path = input.file;
    // Done before the job leaves this function, so OnGenerate tests for an existing file under the
    // name that will really be written.
    SrcForceExtension(job.path, ExtensionOf(input.fileType));

    QDspSignalSettings signal;
    if (!input.length.ToDouble(&signal.lengthSeconds))
        return "Invalid length. It has to be a number.\n";
    if (!input.amplitude.ToDouble(&signal.amplitudeDb))
        return "Invalid amplitude. It has to be a number.\n";
    if (!input.frequency.ToDouble(&signal.frequency))
        return "Invalid frequency. It has to be a number.\n";
    long channels = 0;
    // Base 10 is given so that a leading zero does not mean octal: "010" is ten. "2.5" is refused.
    if (!input.channels.ToLong(&channels, 10))
        return "Invalid number of channels. It has to be an integer.\n";

    job.dsd = input.fileType == FILE_TYPE_DSDIFF;
    job.dsdRate = input.sampleRate == 1 ? 5644800 : 2822400;
    // A selection outside the table falls back to index 0, 44100.
    const bool knownRate = input.sampleRate >= 0 && input.sampleRate < static_cast<int>(std::size(kPcmRates));
    const int pcmRate = kPcmRates[knownRate ? input.sampleRate : 0];
    signal.dsd = job.dsd;
    // Check is given the rate of the kind of signal actually asked for, so the frequency is judged
    // against the right one.
    signal.sampleRate = job.dsd ? job.dsdRate : pcmRate;
    signal.channels = channels;
    // The command line's ranges, before any file is made.
    const int refused = signal.Check();
    if (refused != QDspSignalSettings::SIGNAL_OK)
        return wxString::FromUTF8(QDspSignalSettings::GetErrorText(refused).c_str()) + "\n";

    // Narrowed to int only after Check has accepted the number.
    job.channels = static_cast<int>(channels);
    job.frequency = signal.frequency;
    job.lengthSeconds = signal.lengthSeconds;
    // Decibels to a linear factor: 0 dB gives 1.0, -20 dB gives 0.1, -6 dB about 0.501.
    job.amplitude = std::pow(10.0, signal.amplitudeDb / 20.0);
    const bool knownFormat = input.numberFormat >= 0 && input.numberFormat < static_cast<int>(std::size(kSubtypes));
    // Filled for DSD jobs as well, but OnGenerate passes it to InitPcm alone.
    job.format = QDspSinkFormat();
    job.format.samplerate = pcmRate;
    job.format.channels = job.channels;
    // Container and sample format share one number: wav with selection 2 is 0x010000 | 0x0004 =
    // 0x010004. No valid selection gives index 3, 32-bit float.
    job.format.format =
        kFileTypes[KnownFileType(input.fileType)].major | kSubtypes[knownFormat ? input.numberFormat : 3];
    job.format.vbrQuality = 0.5f;
    return wxString();
}

// Copies the fields unchecked, selections of -1 included; all judging is left to ReadJob, which
// therefore needs no window.
SrcSigGenInput SrcSigGen::ReadInput() const
{
    SrcSigGenInput input;
    input.file = m_fileText->GetValue();
    input.length = m_lengthText->GetValue();
    input.amplitude = m_amplitudeText->GetValue();
    input.frequency = m_frequencyText->GetValue();
    input.channels = m_channelsText->GetValue();
    input.fileType = m_fileTypeChoice->GetSelection();
    input.numberFormat = m_numberFormatChoice->GetSelection();
    input.sampleRate = m_sampleRateChoice->GetSelection();
    return input;
}

void SrcSigGen::EnableButton(const char* buttonId, bool enable)
{
    if (wxButton* button = SrcXrc::Find<wxButton>(this, buttonId, kResource))
        button->Enable(enable);
}

void SrcSigGen::SetStatus(const wxString& text)
{
    m_statusText->SetLabel(text);
}

void SrcSigGen::OnFileType(wxCommandEvent&)
{
    const int type = m_fileTypeChoice->GetSelection();
    wxString path = m_fileText->GetValue();
    // An empty field stays empty instead of turning into a bare extension.
    if (!path.empty())
    {
        SrcForceExtension(path, ExtensionOf(type));
        m_fileText->ChangeValue(path);
    }
    const bool dsd = type == FILE_TYPE_DSDIFF;
    m_numberFormatChoice->Enable(!dsd);
    // DSD has no sample format to choose, so the list is disabled with nothing selected; for the
    // others 3 is 32-bit float.
    m_numberFormatChoice->SetSelection(dsd ? wxNOT_FOUND : 3);
    m_sampleRateChoice->Set(RateTexts(type));
    // Must follow Set, which replaces the entries and drops the selection. The defaults are 2.8224
    // MHz for DSD and 96 kHz for PCM.
    m_sampleRateChoice->SetSelection(dsd ? 0 : 3);
}

void SrcSigGen::OnBrowse(wxCommandEvent&)
{
    const SrcFileChoice chosen = SrcFileChooser::ChooseFile(this, "Set Destination File", wxString(), wxString(),
                                                            GetWildcard(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chosen.result != wxID_OK)
        return;
    wxString path = chosen.path;
    // The extension may change the name after the file dialog asked about overwriting, so
    // OnGenerate's own question is still needed.
    SrcForceExtension(path, GetExtension());
    if (SrcIsValidPath(path))
        m_fileText->ChangeValue(path);
}

void SrcSigGen::OnGenerate(wxCommandEvent&)
{
    // One run at a time: m_worker stays set until StopWorker has collected the thread, even if its
    // work is already finished.
    if (m_worker)
        return;
    SrcSigGenJob job;
    const wxString refused = ReadJob(ReadInput(), job);
    if (!refused.empty())
    {
        Tell(refused);
        return;
    }

    // The generator replaces no file unless the user says so; Browse may have asked already,
    // but a typed name has not been.
    if (wxFileName::Exists(job.path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) && !SrcConfirmReplace(this, job.path))
        return;

    // Until it is stored in m_worker, this function owns the worker, and each failing path below
    // deletes it.
    SrcSigGenWorker* next = new SrcSigGenWorker(this);
    // Declared outside the Init calls so that it stays in scope while target is in use.
    SrcMultiBytePath path;
    const char* target = path.Convert(job.path);
    const int result =
        job.dsd ? next->InitDsd(1, target, job.dsdRate, job.frequency, job.lengthSeconds, job.channels, job.amplitude,
                                kBlockFrames)
                : next->InitPcm(target, job.format, job.frequency, job.lengthSeconds, job.amplitude, kBlockFrames);
    if (result != QDspSignalGenerator::SIGGEN_OK)
    {
        delete next;
        Tell(wxString::Format("Couldn't create signal generator (%i).", result));
        return;
    }
    // Run is tried only if Create succeeded.
    if (next->Create() != wxTHREAD_NO_ERROR || next->Run() != wxTHREAD_NO_ERROR)
    {
        // A thread that never ran can be deleted at once; a created one is never left waiting.
        delete next;
        SrcLogMessage("The signal generator's thread could not be started.", SRC_LOG_ERROR);
        Tell("Couldn't start the signal generator's thread.");
        return;
    }
    // From here on StopWorker has the duty to wait for the worker and delete it.
    m_worker = next;
    m_workerPath = job.path;
    // Both flags describe the latest run and are read after its worker is gone, so they are
    // cleared at each start.
    m_workerFailed = false;
    m_workerStopped = false;
    EnableButton("ID_BUTTON_GEN", false);
    EnableButton("ID_BUTTON_STOP", true);
    SetStatus("0 %");
}

void SrcSigGen::StopWorker()
{
    SrcSigGenWorker* running = m_worker;
    if (!running)
        return;
    // Cleared before the wait, so a later call, such as the one for the final event after Stop,
    // returns at once and the worker is deleted only once.
    m_worker = nullptr;
    running->RequestStop();
    // Blocks until the thread has ended; only then may its results be read and the object deleted.
    running->Wait();
    // A run cut short would pass for the whole signal: its file goes, and an earlier one stays.
    if (!running->IsComplete() && !running->HasFailed())
    {
        running->Discard();
        delete running;
        m_workerStopped = true;
        SrcLogMessage("The signal generator was stopped; \"" + m_workerPath + "\" was not kept.", SRC_LOG_WARNING);
        return;
    }
    // The file is finished here, on the GUI thread, so a failed write or close is told.
    const bool written = running->Close();
    delete running;
    if (written)
        return;
    // A full disk must not end in "Done.".
    m_workerFailed = true;
    // Logged in every case; the message box is left out while the dialog is closing.
    SrcLogMessage("Writing the signal to \"" + m_workerPath + "\" failed.", SRC_LOG_ERROR);
    if (!m_closing)
        Tell("Writing the signal to \"" + m_workerPath + "\" failed.");
}

void SrcSigGen::StopForShutdown()
{
    // Works as the destructor does, but leaves the dialog in existence.
    m_closing = true;
    StopWorker();
}

void SrcSigGen::OnStop(wxCommandEvent&)
{
    EnableButton("ID_BUTTON_STOP", false);
    StopWorker();
    // A run that finished before the stop took effect gets no text here. Generate is not enabled
    // here either, but in OnProgress when the final event is handled.
    if (m_workerStopped)
        SetStatus("Stopped.");
}

void SrcSigGen::OnProgress(wxCommandEvent& event)
{
    if (event.GetInt() >= 0)
    {
        SetStatus(wxString::Format("%i %%", event.GetInt()));
        return;
    }
    // After Stop there is no worker left and this does nothing; the flags from that earlier call
    // still choose the status text below.
    StopWorker();
    EnableButton("ID_BUTTON_GEN", true);
    EnableButton("ID_BUTTON_STOP", false);
    // Failure is tested first, so "Done." appears only when neither flag is set.
    SetStatus(m_workerFailed ? "Failed." : m_workerStopped ? "Stopped." : "Done.");
}

void SrcSigGen::CloseDialog()
{
    m_closing = true;
    SrcSaveWindowPosition(this, kPlace);
    // A running worker is not stopped here but in the destructor that Destroy leads to.
    Destroy();
}

void SrcSigGen::OnClose(wxCommandEvent&)
{
    CloseDialog();
}

void SrcSigGen::OnCloseWindow(wxCloseEvent&)
{
    CloseDialog();
}
