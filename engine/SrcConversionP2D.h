#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspDeltaSigmaBase.h"
#include "QDspDffFile.h"
#include "QDspDsStatus.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "SrcConversionBase.h"
#include "SrcModulationHistoryLink.h"

class QDspChannelsChunk;
class SrcConfigurationP2D;

// Runs a PCM-to-DSD configuration: per job the inputs are read through one source in
// the configuration's order, every channel is resampled to the DSD rate and modulated
// to 1-bit DSD by a converter and a modulator of its own (on the channel threads), and
// the byte frames go to one DSDIFF target, or in Split to one target per channel. Each
// target carries CHNL from the channel mode (IDs in channel order), FS, CMPR, ABSS from
// the first input's bext time reference and a comment naming the program.
//
// Latency as in P2P: 2 ceil(L / R) silent frames are read past the inputs and the
// targets end after floor(N R + 2 L) DSD samples, N counting those frames, but never
// after the whole byte frames really written (abort, failure).
//
// Statistics: while the job records a level history (history on and a window at hand)
// the modulators' points go to the window after every block; otherwise their resets are
// logged per block with the time they happened. A job fails (logged, no job-done event)
// when it cannot begin, or a read, a DSD write, the cut or the close fails.
//
// Block size, coefficient directory and history slot are set after construction and
// before Create. Run and RefreshHistory run on the GUI thread; BeginJob, ReadBlock,
// WriteBlock and EndJob on the conversion thread; ProcessChannel(c) on channel c's thread.
class SrcConversionP2D : public SrcConversionBase
{
public:
    enum
    {
        RESET_THRESHOLD = 24,
        HISTORY_POINT_SAMPLES = 65536
    };

    SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* configuration);
    ~SrcConversionP2D() override;

    // The creator's own window pointer, which Run may fill; null for window-less runs.
    // The conversion never deletes the window.
    void SetHistoryWindowSlot(SrcModulationHistoryLink** slot) { m_historySlot = slot; }

    // GUI thread: with history on, makes (when the slot is empty), shows and marks busy the
    // history window, then starts the thread.
    int Run() override;
    // GUI thread, from the owner's timer: draws the points added since the last call.
    void RefreshHistory();

    // "Quelmar Labs Korvane " + the version text (QDspVersion.h) + " (Mmm dd yyyy, hh:mm:ss)",
    // the build's date and time.
    static std::string CommentText();
    // "%ih:%im:%is.%ims" of a DSD sample position at rate.
    static wxString FormatResetTime(uint64_t sample, uint32_t rate);

    // The CHNL chunk of one target of channels channels; null (logged) when the channel
    // mode is unknown or its custom strings do not match the count.
    QDspChannelsChunk* BuildChannelsChunk(int channels) const;

protected:
    bool BeginJob(int job) override;
    bool ReadBlock(int job) override;
    bool WriteBlock(int job) override;
    bool EndJob(int job) override;
    bool ProcessChannel(int job, int channel) override;
    // Frees the history window's file commands also when no job reached its end.
    void NotifyDone() override;

private:
    bool OpenTargets(const std::vector<std::string>& paths, const std::vector<int>& targetChannels, double latency);
    void ClearStages();
    void UpdateHistory();
    void ReportModulatorResets();
    SrcModulationHistoryLink* HistoryWindow() const { return m_historySlot ? *m_historySlot : nullptr; }

    SrcModulationHistoryLink** m_historySlot;
    QDspScalarAudioBuffer<const QDspDsStatus*> m_statuses;
    QDspSource m_source;
    std::vector<QDspSrc> m_resamplers;
    std::vector<QDspDeltaSigmaBase*> m_modulators; // owned
    std::vector<QDspDffFile> m_targets;
    const QDspNChAudioBuffer<double>* m_sourceBlock;
    QDspNChAudioBuffer<double> m_resampled;
    QDspNChAudioBuffer<char> m_dsd;            // channel c, byte i: samples 8i..8i+7, earliest in bit 7
    QDspScalarAudioBuffer<char> m_interleaved; // byte frames, one byte per channel

    // The current job.
    const SrcConfigurationP2D* m_p2d;
    int m_inRate;
    int m_dsdRate;
    double m_latency;
    uint32_t m_outputBlock;       // DSD samples per block
    uint64_t m_byteFramesWritten; // to every target, in whole blocks
    bool m_recordHistory;         // history on and a window at hand
    unsigned long m_historyId;
};
