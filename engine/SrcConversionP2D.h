#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

#include "QDspDeltaSigmaBase.h"
#include "QDspDffFile.h"
#include "QDspDsStatus.h"
#include "QDspNChAudioBuffer.h"
#include "QDspScalarAudioBuffer.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "QDspSrcStage.h"
#include "SrcConversionBase.h"
#include "SrcModHistoryLink.h"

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
// Memory: a converter made for a DSD rate takes blocks of 8 x the block size, whose DSD-rate
// samples would need over 100 MB of doubles per channel. Each channel therefore runs the
// converter's stages piece by piece over its block, a piece of at most PIECE_SAMPLES DSD
// samples going straight into the modulator; the stages carry their state from piece to
// piece, so the bits are those of one whole-block pass. Blocks, progress and latency are
// the converter's, as if it ran whole blocks. Each channel has two threads: one converts
// the pieces of the block, up to PIECE_SLOTS ahead, the other modulates them in order.
//
// Statistics: while the job records a level history (history on and a window at hand)
// the modulators' points go to the window after every block, as far as they lie within the
// target's length; otherwise their resets are logged per block with the time they happened.
// A job fails (logged, no job-done event) when it cannot begin, or a read, a DSD write, the
// cut or the close fails.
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
        HISTORY_POINT_SAMPLES = 65536,
        // Most DSD samples of one piece of a channel's block (unless one period of the
        // converter's chain gives more): small enough to stay in the core's cache.
        PIECE_SAMPLES = 1 << 17,
        // Converted pieces a channel holds: how far its converter may run ahead.
        PIECE_SLOTS = 3,
        // Byte frames interleaved and written at a time.
        WRITE_FRAMES = 1 << 16
    };

    SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* configuration);
    ~SrcConversionP2D() override;

    // The creator's own window pointer, which Run may fill; null for window-less runs. Run takes
    // the window from it, and the run uses that one to its end. The conversion never deletes the
    // window.
    void SetHistoryWindowSlot(SrcModHistoryLink** slot) override { m_historySlot = slot; }

    // GUI thread: with history on, makes (when the slot is empty), shows and marks busy the
    // history window, then starts the thread.
    int Run() override;
    // GUI thread, from the owner's timer: draws the points added since the last call.
    void RefreshHistory() override;

    // "Quelmar Labs Korvane " + the version text (QDspVersion.h) + " (Mmm dd yyyy, hh:mm:ss)",
    // the build's date and time.
    static std::string CommentText();

    // The CHNL chunk of one target of channels channels; null (logged) when the channel
    // mode is unknown or its custom strings do not match the count.
    QDspChannelsChunk* BuildChannelsChunk(int channels) const;

    // Input frames per piece of a block of block frames, for a chain whose stages change
    // the rate by up[s] / down[s]: the most whole periods of the chain (the product of the
    // down factors) that give at most maxSamples output samples, at least one period and at
    // most the block; block itself when it is not a whole number of periods. The last piece
    // of a block takes what is left, whole periods too.
    static uint32_t ChoosePieceFrames(uint32_t block, const std::vector<uint32_t>& up,
                                      const std::vector<uint32_t>& down, uint64_t maxSamples);
    // Output samples of such a chain from frames input frames (whole periods).
    static uint64_t ChainLength(uint64_t frames, const std::vector<uint32_t>& up, const std::vector<uint32_t>& down);

protected:
    bool BeginJob(int job) override;
    bool ReadBlock(int job) override;
    bool WriteBlock(int job) override;
    bool EndJob(int job) override;
    bool ProcessChannel(int job, int thread) override;
    // Frees the history window's file commands also when no job reached its end.
    void NotifyDone() override;

private:
    // One channel's converter: the stages of the job's converter, the blocks between them
    // sized for one piece, and the slots that hand converted pieces to the modulator, piece
    // p in slot p mod PIECE_SLOTS; free counts the slots the converter may fill, ready the
    // pieces the modulator may take.
    struct PieceConverter
    {
        std::vector<QDspSrcStage> stages;
        std::vector<QDspScalarAudioBuffer<double>> between;
        std::vector<QDspScalarAudioBuffer<double>> slots;
        std::vector<uint32_t> slotSamples;
        std::unique_ptr<wxSemaphore> free;
        std::unique_ptr<wxSemaphore> ready;
    };

    bool MakeConverters(const QDspSrc& prototype, int channels);
    // The two halves of ProcessChannel, on two threads of the block step, piece by piece.
    void ConvertPieces(PieceConverter& converter, const double* in);
    void ModulatePieces(PieceConverter& converter, QDspDeltaSigmaBase& modulator, char* out);
    bool OpenTargets(const std::vector<std::string>& paths, const std::vector<int>& targetChannels, double latency);
    void ClearStages();
    void UpdateHistory();
    void ReportModulatorResets();
    // Removes the targets opened so far; false, for BeginJob to return.
    bool DiscardTargets();
    // Saves the job's history as a .mlh file beside target.
    void AutoSaveHistory(SrcModHistoryLink& window, const std::string& target);
    SrcModHistoryLink* HistoryWindow() const { return m_historyWindow; }

    SrcModHistoryLink** m_historySlot;  // GUI thread only
    SrcModHistoryLink* m_historyWindow; // taken from the slot by Run
    QDspScalarAudioBuffer<const QDspDsStatus*> m_statuses;
    QDspSource m_source;
    std::vector<PieceConverter> m_converters;
    std::vector<QDspDeltaSigmaBase*> m_modulators; // owned
    std::vector<QDspDffFile> m_targets;
    const QDspNChAudioBuffer<double>* m_sourceBlock;
    QDspNChAudioBuffer<char> m_dsd;            // channel c, byte i: samples 8i..8i+7, earliest in bit 7
    QDspScalarAudioBuffer<char> m_interleaved; // up to WRITE_FRAMES byte frames, one byte per channel

    // The current job.
    const SrcConfigurationP2D* m_p2d;
    int m_inRate;
    int m_dsdRate;
    double m_latency;
    uint32_t m_inputBlock;      // input frames per block
    uint32_t m_outputBlock;     // DSD samples per block
    uint32_t m_pieceFrames;     // input frames per piece, dividing the block
    uint32_t m_pieceSamples;    // DSD samples per full piece
    std::vector<uint32_t> m_up; // the converter's stages' factors
    std::vector<uint32_t> m_down;
    uint64_t m_byteFramesWritten; // to every target
    bool m_recordHistory;         // history on and a window at hand
    unsigned long m_historyId;
    uint64_t m_historyPoints;     // appended in the job
    uint64_t m_historyPointLimit; // whole points within the job's target length
};
